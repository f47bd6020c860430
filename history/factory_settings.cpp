#include "history/factory_settings.h"

#include <fstream>
#include <optional>

#include "history/factory_url.h"
#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

constexpr std::string_view kSpace = " \t\r";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// A key's value and where it was written, for the problem's sentence.
struct Setting {
  std::string value;
  std::string file;
  std::size_t line = 0;
};

// The url setting of one file's text; the last url= line wins, as an edit appended to the
// file means it to. Untouched when the text sets none.
void ReadUrlLine(std::string_view text, std::string_view file, Setting& url) {
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != "url") continue;
    url = {std::string(Trim(line.substr(equals + 1))), std::string(file), line_number};
  }
}

FactorySettings Interpret(const Setting& url, const ResourceModule& texts) {
  FactorySettings settings;
  if (url.value.empty()) return settings;
  const std::string problem = FactoryUrlProblem(url.value, texts);
  if (!problem.empty()) {
    settings.problem = TableText(texts, kStrFactorySettingsLine, {url.file, std::to_string(url.line), problem});
    return settings;
  }
  settings.url = url.value;
  return settings;
}

// The file's text; nothing for a missing file, and nothing with `problem` for one that is no
// settings file or cannot be read.
std::optional<std::string> ReadSettingsText(const std::string& path, const ResourceModule& texts, std::string& problem) {
  // A settings file is a few lines; anything much larger is not one.
  constexpr std::streamoff kLargest = 64 * 1024;
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kLargest) {
    problem = TableText(texts, kStrFactorySettingsTooLarge, {path});
    return std::nullopt;
  }
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) {
    problem = TableText(texts, kStrFactorySettingsNotRead, {path});
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::string FactorySettingsPath(std::string_view xdg_config_home, std::string_view home) {
  std::string base;
  if (!xdg_config_home.empty() && xdg_config_home.front() == '/') {
    base = xdg_config_home;
  } else if (!home.empty()) {
    base = std::string(home) + "/.config";
  } else {
    return "";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/vlx880gw/history.conf";
}

FactorySettings ParseFactorySettings(std::string_view text, std::string_view file, const ResourceModule& texts) {
  Setting url;
  ReadUrlLine(text, file, url);
  return Interpret(url, texts);
}

FactorySettings ReadFactorySettings(const std::string& path, const ResourceModule& texts) {
  return ReadFactorySettings(std::span(&path, 1), texts);
}

FactorySettings ReadFactorySettings(std::span<const std::string> paths, const ResourceModule& texts) {
  Setting url;
  std::string problems;
  for (const std::string& path : paths) {
    std::string problem;
    if (const std::optional<std::string> text = ReadSettingsText(path, texts, problem)) ReadUrlLine(*text, path, url);
    if (!problem.empty()) problems += (problems.empty() ? "" : " ") + problem;
  }
  FactorySettings settings = Interpret(url, texts);
  if (!problems.empty()) settings.problem = problems + (settings.problem.empty() ? "" : " " + settings.problem);
  return settings;
}

std::vector<std::string> FactorySettingsPaths(std::string_view xdg_config_dirs, std::string_view xdg_config_home,
                                              std::string_view home) {
  std::vector<std::string> folders;
  while (!xdg_config_dirs.empty()) {
    const std::size_t colon = xdg_config_dirs.find(':');
    std::string folder(xdg_config_dirs.substr(0, colon));
    xdg_config_dirs = colon == std::string_view::npos ? std::string_view{} : xdg_config_dirs.substr(colon + 1);
    // Relative folders are ignored, as the base directory rules ask.
    if (folder.empty() || folder.front() != '/') continue;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folders.push_back(folder);
  }
  if (folders.empty()) folders.push_back("/etc/xdg");
  std::vector<std::string> paths;
  // The most important system folder comes first in the list and is read last.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    paths.push_back(*folder + "/vlx880gw/history.conf");
  }
  if (std::string user = FactorySettingsPath(xdg_config_home, home); !user.empty()) paths.push_back(std::move(user));
  return paths;
}

}  // namespace vlx
