// vlx880gw-sim itself, run as a child process: its first line, --link, --sessions, the
// transcript file, faults from the command line, signals and refused arguments.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "link/result_codes.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"
#include "support/served_unit.h"
#include "support/sim_rig.h"

namespace vlx::simtest {

using test::ChildProcess;
using test::FirstLine;
using test::ReadWholeFile;
using test::TempFolder;
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const Bytes kSerialRequest = Hex("01 EF 00 00 00");

struct Tool {
  TempFolder dir;
  ChildProcess process;
  fs::path out() const { return dir.path() / "out.txt"; }
  fs::path err() const { return dir.path() / "err.txt"; }
  bool Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv(args.size() + 1);
    argv[0] = kProgram;
    std::copy(args.begin(), args.end(), argv.begin() + 1);
    return process.Start(argv, out(), err());
  }
  static constexpr const char* kProgram = VLX_SIM_TOOL;
};

// Two counted sessions and then a clean exit. The first session reads the serial number, and the
// second session hits the fault given on the command line.
TEST(SimTool, ServesCountedSessionsAndWritesTheTranscript) {
  Tool tool;
  const fs::path transcript = tool.dir.path() / "run.json";
  const fs::path link = tool.dir.path() / "unit";
  // --sessions 2 makes the tool end by itself once two client sessions have closed. The fault
  // answers the run's second exchange with status 0x0F. Serial 0x01234567 with region US is
  // expected back as 0x31234567.
  ASSERT_TRUE(tool.Start({"--line-speed", "off", "--sessions", "2", "--transcript", transcript.string(),
                          "--link", link.string(), "--region", "US", "--serial", "0x01234567",
                          "--boot-flag", "1", "--fault", "exchange=2:status=0x0F"}));
  // The tool's first stdout line names its pseudo-terminal. The test waits up to 10 s for it, then
  // checks that the --link path is a symlink to that device.
  const auto device = FirstLine(tool.out(), 10s);
  ASSERT_TRUE(device) << ReadWholeFile(tool.err());
  EXPECT_EQ(fs::read_symlink(link), *device);

  Bytes data;
  {
    // Each PtyClient block is one session. Closing the client at the end of the block ends the
    // session, which the transcript records as its own entry.
    PtyClient client(link.string());
    ASSERT_TRUE(client.open());
    Bytes receive(100);
    ASSERT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), 36);
    // Keeps the last four bytes of the 36-byte answer. Serial 0x31234567, low byte first, gives 67
    // 45 23 31.
    data.assign(receive.begin() + 32, receive.begin() + 36);
  }
  EXPECT_EQ(data, Hex("67 45 23 31"));  // region code 3 in the top four bits
  {
    PtyClient client(link.string());
    ASSERT_TRUE(client.open());
    Bytes receive(100);
    // This is the run's second exchange, so the fault fires and ExchangeFrame returns the link's
    // code for status 0x0F instead of a length.
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), kErrStatus0F);
  }
  // After the second session the tool exits with 0 on its own. It removes its link on the way out,
  // so symlink_status finds nothing there.
  ASSERT_EQ(tool.process.Wait(5s), 0) << ReadWholeFile(tool.err());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

  // Parsing without exceptions turns a missing or malformed transcript into a discarded value,
  // which fails the assertion below instead of throwing.
  const auto report = nlohmann::json::parse(ReadWholeFile(transcript), nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["sessions"], 2);
  EXPECT_EQ(report["exchanges"], 2);
  EXPECT_EQ(report["ended_by"], "sessions done");
  EXPECT_EQ(report["settings"]["region"], "US");
  EXPECT_EQ(report["settings"]["boot_flag"], 1);
  EXPECT_EQ(report["final_state"]["serial_number"], "0x31234567");
  EXPECT_EQ(report["final_state"]["boot_flag"], 1);
  EXPECT_EQ(report["final_state"]["banks"].size(), 2u);
  const auto& entries = report["transcript"];
  ASSERT_EQ(entries.size(), 4u);  // exchange, session end, exchange, session end
  EXPECT_EQ(entries[0]["command"], "serial");
  EXPECT_EQ(entries[0]["status"], "0x06");
  EXPECT_EQ(entries[2]["status"], "0x0F");
  // The entry lists the fault that fired on that exchange, spelled as it was on the command line.
  EXPECT_EQ(entries[2]["faults"][0], "exchange=2:status=0x0F");
  EXPECT_EQ(entries[3]["kind"], "session-end");
}

TEST(SimTool, StopsCleanlyOnSigintAndSigterm) {
  // Each signal gets a fresh Tool and transcript. Both must end the tool with status 0 and
  // ended_by "signal".
  for (const int signal_number : {SIGINT, SIGTERM}) {
    Tool tool;
    const fs::path transcript = tool.dir.path() / "run.json";
    ASSERT_TRUE(tool.Start({"--transcript", transcript.string()}));
    // Waiting for the first line means the signal reaches a tool that is already serving.
    ASSERT_TRUE(FirstLine(tool.out(), 10s));
    tool.process.Signal(signal_number);
    EXPECT_EQ(tool.process.Wait(5s), 0) << signal_number;
    const auto report = nlohmann::json::parse(ReadWholeFile(transcript), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["ended_by"], "signal");
  }
}

// A link planted at the transcript's path is not written through: the tool says so and ends
// with the transcript's status; what the link points to is untouched.
TEST(SimTool, NeverWritesThroughALinkPlantedAtTheTranscript) {
  Tool tool;
  const fs::path victim = tool.dir.path() / "victim";
  std::ofstream(victim) << "keep me";
  const fs::path transcript = tool.dir.path() / "run.json";
  fs::create_symlink(victim, transcript);
  ASSERT_TRUE(tool.Start({"--transcript", transcript.string()}));
  ASSERT_TRUE(FirstLine(tool.out(), 10s));
  tool.process.Signal(SIGTERM);
  // Status 4, not the 0 of a signal stop, because the transcript could not be written.
  EXPECT_EQ(tool.process.Wait(5s), 4);
  EXPECT_NE(ReadWholeFile(tool.err()).find("is not a regular file"), std::string::npos) << ReadWholeFile(tool.err());
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
  // The planted link is left in place as a link.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(transcript)));
}

// One refused command line: the exit status it must give and a fragment its stderr must contain.
struct BadArguments {
  std::vector<std::string> args;
  int status;
  const char* says;
};

TEST(SimTool, RefusesBadArgumentsAndNeverTouchesWhatIsNotALink) {
  TempFolder dir;
  const fs::path file = dir.path() / "precious.txt";
  std::ofstream(file) << "keep me";
  // Bad values exit with 2. A --link path that exists and is not a link exits with 3. In every
  // case stdout stays empty, and precious.txt keeps its content.
  for (const BadArguments& bad : {BadArguments{{"--fault", "explode"}, 2, "unknown item 'explode'"},
                                  BadArguments{{"--fault", "verify:block=8"}, 2, "no action"},
                                  BadArguments{{"--region", "XX"}, 2, "--region"},
                                  BadArguments{{"--serial", "0x100000000"}, 2, "--serial"},
                                  BadArguments{{"--boot-flag", "256"}, 2, "--boot-flag"},
                                  BadArguments{{"--flash", (dir.path() / "none.bin").string()}, 2, "--flash"},
                                  BadArguments{{"--line-speed", "fast"}, 2, "--line-speed"},
                                  BadArguments{{"--no-such-option"}, 2, "--no-such-option"},
                                  BadArguments{{"--link", file.string()}, 3, "not touched"},
                                  BadArguments{{"--units", "3", "--region", "EU,US"}, 2, "one per unit (3)"},
                                  BadArguments{{"--units", "2", "--fault", "unit=3:no-answer"}, 2,
                                               "names unit 3, but only 2 units are served"},
                                  BadArguments{{"--fault", "unit=2:no-answer"}, 2, "names unit 2, but only 1 unit is served"},
                                  BadArguments{{"--units", "2", "--serial", "0x4FFFFFFF"}, 2, "another region"},
                                  BadArguments{{"--units", "0"}, 2, "--units"}}) {
    Tool tool;
    ASSERT_TRUE(tool.Start(bad.args));
    EXPECT_EQ(tool.process.Wait(5s), bad.status) << bad.args[0];
    EXPECT_NE(ReadWholeFile(tool.err()).find(bad.says), std::string::npos) << ReadWholeFile(tool.err());
    EXPECT_EQ(ReadWholeFile(tool.out()), "");  // no device named
  }
  EXPECT_EQ(ReadWholeFile(file), "keep me");

  // --help exits with 0 and prints its text on stdout, where the listed sections are looked for.
  Tool help;
  ASSERT_TRUE(help.Start({"--help"}));
  EXPECT_EQ(help.process.Wait(5s), 0);
  const std::string text = ReadWholeFile(help.out());
  for (const char* part : {"--fault", "--link", "--sessions", "Fault syntax", "Examples", "vanish"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(SimTool, StartsWithTheFlashFileAndReportsItsBankHashes) {
  TempFolder dir;
  const fs::path flash = dir.path() / "flash.bin";
  const Bytes image = TestImage(5);
  // The raw image becomes the flash file the tool starts from.
  std::ofstream(flash, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
  Tool tool;
  const fs::path transcript = tool.dir.path() / "run.json";
  ASSERT_TRUE(tool.Start({"--flash", flash.string(), "--transcript", transcript.string()}));
  ASSERT_TRUE(FirstLine(tool.out(), 10s));
  tool.process.Signal(SIGTERM);
  ASSERT_EQ(tool.process.Wait(5s), 0);
  const auto report = nlohmann::json::parse(ReadWholeFile(transcript), nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  const auto sums = BlockSums(image);
  // Bank 1's first sum equals image block 4's sum, so in the report's layout bank 1 begins at
  // block 4.
  EXPECT_EQ(report["final_state"]["banks"][1]["block_sums"][0], sums[4]);
  EXPECT_EQ(report["final_state"]["blocks"][31]["sum"], sums[31]);
  // Block 31 came from the file and was never written during the run, so its write count stays 0.
  EXPECT_EQ(report["final_state"]["blocks"][31]["writes"], 0);
}

}  // namespace
}  // namespace vlx::simtest
