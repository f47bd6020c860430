#include "history/factory_settings.h"

#include <fstream>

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
  FactorySettings settings;
  std::string url;
  std::size_t line_number = 0;
  std::size_t url_line = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != "url") continue;
    // The last url= line wins, as an edit appended to the file means it to.
    url = Trim(line.substr(equals + 1));
    url_line = line_number;
  }
  if (url.empty()) return settings;
  const std::string problem = FactoryUrlProblem(url, texts);
  if (!problem.empty()) {
    settings.problem = TableText(texts, kStrFactorySettingsLine, {file, std::to_string(url_line), problem});
    return settings;
  }
  settings.url = std::move(url);
  return settings;
}

FactorySettings ReadFactorySettings(const std::string& path, const ResourceModule& texts) {
  // A settings file is a few lines; anything much larger is not one.
  constexpr std::streamoff kLargest = 64 * 1024;
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kLargest) {
    return {{}, TableText(texts, kStrFactorySettingsTooLarge, {path})};
  }
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) return {{}, TableText(texts, kStrFactorySettingsNotRead, {path})};
  return ParseFactorySettings(text, path, texts);
}

}  // namespace vlx
