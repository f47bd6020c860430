/*
 * Builds a test rig that runs the update command in one process. The constructor puts an EU
 * control file for blocks 0 to 32 and a 32-block sample image into the in-memory update folder.
 * Tests change the rig's public fields before calling Run. Run parses the arguments, then either
 * returns the parser's own result or runs the command against the rig, catching standard output
 * and error in strings.
 */
#include "support/cli_rig.h"

#include <cerrno>

#include "resources/resource_reader.h"
#include "cli/native_platform.h"
#include "update/control_file.h"
#include "tests/cli/support/command_line.h"
#include "update/firmware_image.h"

namespace vlx::cli_test {

std::string ControlText(const std::string& region, int first, int end) {
  return "#T# Model A\r\n#V# 2.10\r\n#D# " + region + "\r\n#S# " + std::to_string(first) + "\r\n#E# " +
         std::to_string(end) + "\r\n";
}

std::string BuiltInText(std::uint32_t id) {
  // Static, so the built-in resources are loaded once per test process; an id the table lacks
  // yields an empty string.
  static const std::unique_ptr<ResourceModule> module = LoadBuiltInResources();
  return cli::native::Utf16ToUtf8(module->FindString(id).value_or(u""));
}

std::vector<std::uint8_t> SampleImage(std::size_t blocks) {
  std::vector<std::uint8_t> image(blocks * 1024);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::size_t block = i / 1024;
    // Each block's last byte is its block number and every other byte is 7*offset+13*block cut to
    // a byte, e.g. block 2, offset 5: 35+26=61.
    image[i] = static_cast<std::uint8_t>(i % 1024 == 1023 ? block : 7 * (i % 1024) + 13 * block);
  }
  return image;
}

CommandRig::CommandRig() {
  const std::u16string dir = cli::native::Utf8ToUtf16(kDir);
  files.PutAt(ProgramFilePath(dir, kControlFileName), ControlText("EU", 0, 32));
  files.PutAt(ProgramFilePath(dir, kFirmwareFileName), SampleImage());
}

void CommandRig::RefuseOpen(std::uint32_t nth) {
  ports.FailOpen(nth, PortResult::Failed(PortFailure::kNoPermission, EACCES));
}

CommandResult CommandRig::Run(const std::vector<std::string>& args) {
  CommandResult result;
  const cli::ParsedCommandLine parsed = Parse(args);
  std::ostringstream out;
  std::ostringstream err;
  // When the parser stops the run, its own text and exit status are the result, and no file or
  // port is touched.
  if (!parsed.run) {
    result.exit_status = parsed.exit_status;
    out << parsed.out;
    err << parsed.err;
  } else {
    // Setting badbit before the command runs makes every later write to standard output fail.
    if (out_fails) out.setstate(std::ios::badbit);
    cli::CommandEnvironment env{
        seen_files != nullptr ? *seen_files : files,
        clock,
        out,
        err,
        cli::ProgressRenderer::Mode::kPlain,
        [this]() -> PortLibrary& { return ports; },
    };
    env.port_holders = holders;
    env.usb_details = usb_details;
    env.device_identity = device_identity;
    env.devices_beyond_search = devices_beyond_search;
    result.exit_status = cli::RunCommand(parsed.options, env);
  }
  result.out = out.str();
  result.err = err.str();
  std::istringstream lines(result.out);
  // Standard output is also split into lines without their newlines, so tests can compare whole
  // lines.
  for (std::string line; std::getline(lines, line);) result.out_lines.push_back(line);
  return result;
}

}  // namespace vlx::cli_test
