// The program's start-up as a process: the program folder with or without the control file
// and with resource libraries of several kinds, and the command line. The start-up runs in a
// build whose message boxes are printed and whose windows are closed as soon as they show
// (vlx_program_under_test); the command line is tried on the program itself.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>

#include <optional>
#include <string>
#include <vector>

#include "resources/resource_module.h"
#include "resources/resource_reader.h"
#include "history/history_store.h"

#include "support/qt_environment.h"
#include "support/test_paths.h"
#include "support/test_resources.h"

namespace vlx {
namespace {

struct Outcome {
  int exit_status = -1;
  QStringList lines;  // standard output
  QString errors;     // standard error
  QStringList Starting(const QString& prefix) const { return lines.filter(QRegularExpression("^" + prefix + "\t")); }
};

// `settings`: the folder that holds the program's settings (none: the caller's own).
Outcome RunProgram(const QString& program, const QStringList& arguments, bool press_update = false,
                   const QString& settings = {}, const QString& chooser_answer = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The built-in Japanese texts whatever the machine's language: the installed program would
  // otherwise choose the English library (ctest does not pass this folder's LANGUAGE on).
  environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ja"));
  if (press_update) environment.insert(QStringLiteral("VLX_PRESS_UPDATE"), QStringLiteral("1"));
  if (!settings.isEmpty()) environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
  if (!chooser_answer.isEmpty()) environment.insert(QStringLiteral("VLX_CHOOSE_FOLDER"), chooser_answer);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Outcome outcome;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not end";
    return outcome;
  }
  outcome.exit_status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  outcome.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  outcome.errors = QString::fromUtf8(process.readAllStandardError());
  return outcome;
}

// A program folder: a copy of the start-up build, plus the files a test puts beside it. The
// program's settings are kept in a folder of the fixture's own, from one start to the next.
class ProgramFolder {
 public:
  ProgramFolder() {
    EXPECT_TRUE(folder_.isValid() && settings_.isValid());
    program_ = folder_.filePath(QStringLiteral("VLX880GW_Ostrevin"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VLX_PROGRAM_UNDER_TEST), program_));
  }
  void PutText(const QString& name, const QByteArray& text) {
    QFile file(folder_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void PutFile(const QString& name, const QString& source_path) {
    ASSERT_TRUE(QFile::copy(source_path, folder_.filePath(name)));
  }
  // A file of `size` bytes that holds nothing (sparse where the file system allows).
  void PutEmptyFile(const QString& name, qint64 size) {
    QFile file(folder_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
  }
  void PutLibrary(const QString& source_path) {
    ASSERT_TRUE(QFile::copy(source_path, folder_.filePath(QStringLiteral("VLX880GW_Ostrevin.dll"))));
  }
  Outcome Start(const QStringList& arguments = {}, bool press_update = false) {
    return RunProgram(program_, arguments, press_update, settings_.path(), chooser_answer_);
  }
  // The folder chooser, when it shows, is answered with `folder`; empty: it is cancelled.
  void AnswerChooserWith(const QString& folder) { chooser_answer_ = folder; }
  const QString& program() const { return program_; }

 private:
  QTemporaryDir folder_;
  QTemporaryDir settings_;
  QString chooser_answer_;
  QString program_;
};

const QByteArray kControlFile = "#T# Model A\n#V# 2.10\n#D# EU\n#S# 0\n#E# 32\n";
// The runs: blocks 0 to 3, the boot bank, so that the module accepts its swap; no run here is
// about the length of the range.
const QByteArray kShortRunControlFile = "#T# Model A\n#V# 2.10\n#D# EU\n#S# 0\n#E# 4\n";

const QString kChooserCaption = QStringLiteral("アップデートファイル(UpDateMng.txt)のあるフォルダーを選択して下さい。");

// Without a control file beside it (installed, or started from a menu) the program asks for
// the update folder; Cancel ends it, saying that no folder was chosen (no control file was
// read, so none is said to be wrong).
TEST(ProgramStartTest, WithoutAControlFileTheChooserCancelledSaysSoAndEndsWithStatusZero) {
  ProgramFolder folder;
  const Outcome outcome = folder.Start();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.Starting(QStringLiteral("CHOOSER")).size(), 1);
  EXPECT_EQ(outcome.Starting(QStringLiteral("BOX")),
            QStringList{QStringLiteral("BOX\t0x40\tRFモジュール ファームウェアアップデート\t"
                                       "アップデートファイルのフォルダーが選択されなかったため、アップデートせずに終了します。")});
  EXPECT_TRUE(outcome.Starting(QStringLiteral("WINDOW")).isEmpty());
}

// Linux file names are bytes: a folder named in another encoding is still the one named, with
// --dir and as FILE (the shell passes the bytes as they are).
TEST(ProgramStartTest, AFolderWhoseNameIsNotUtf8IsFoundWithDirAndAsFile) {
  ProgramFolder program;
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const std::string folder = QFile::encodeName(base.path()).toStdString() + "/\xE5\xFF";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  std::FILE* control = std::fopen((folder + "/UpDateMng.txt").c_str(), "wb");
  ASSERT_NE(control, nullptr);
  std::fwrite(kControlFile.constData(), 1, static_cast<std::size_t>(kControlFile.size()), control);
  std::fclose(control);
  for (const char* form : {"--dir \"$1/$(printf '\\345\\377')\"", "\"$1/$(printf '\\345\\377')/UpDateMng.txt\""}) {
    const Outcome outcome = RunProgram(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + QString::fromLatin1(form),
                                        program.program(), base.path()});
    EXPECT_EQ(outcome.exit_status, 0) << form;
    EXPECT_EQ(outcome.Starting(QStringLiteral("WINDOW")),
              QStringList{QStringLiteral("WINDOW\tModel A RFモジュール ファームウェアアップデート(2.10 EU)")})
        << form << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.Starting(QStringLiteral("BOX")).isEmpty()) << form;
  }
}

// The folder chosen is used, and the next start's chooser opens in it. A program with its
// files beside it, or given --dir, asks nothing.
TEST(ProgramStartTest, TheChosenFolderIsUsedAndTheNextChooserOpensInIt) {
  ProgramFolder program;
  QTemporaryDir updates;
  ASSERT_TRUE(updates.isValid());
  QFile control(updates.filePath(QStringLiteral("UpDateMng.txt")));
  ASSERT_TRUE(control.open(QIODevice::WriteOnly));
  control.write(kControlFile);
  control.close();

  program.AnswerChooserWith(updates.path());
  const Outcome first = program.Start();
  EXPECT_EQ(first.exit_status, 0);
  ASSERT_EQ(first.Starting(QStringLiteral("CHOOSER")).size(), 1);
  EXPECT_TRUE(first.Starting(QStringLiteral("CHOOSER")).front().startsWith(QStringLiteral("CHOOSER\t") + kChooserCaption + '\t'));
  EXPECT_EQ(first.Starting(QStringLiteral("WINDOW")),
            QStringList{QStringLiteral("WINDOW\tModel A RFモジュール ファームウェアアップデート(2.10 EU)")});
  EXPECT_TRUE(first.Starting(QStringLiteral("BOX")).isEmpty());

  program.AnswerChooserWith({});
  const Outcome second = program.Start();
  EXPECT_EQ(second.Starting(QStringLiteral("CHOOSER")),
            QStringList{QStringLiteral("CHOOSER\t") + kChooserCaption + '\t' + updates.path()});

  const Outcome with_dir = program.Start({QStringLiteral("--dir"), updates.path()});
  EXPECT_TRUE(with_dir.Starting(QStringLiteral("CHOOSER")).isEmpty());
  program.PutText(QStringLiteral("UpDateMng.txt"), kControlFile);
  const Outcome beside = program.Start();
  EXPECT_TRUE(beside.Starting(QStringLiteral("CHOOSER")).isEmpty());
  EXPECT_EQ(beside.Starting(QStringLiteral("WINDOW")).size(), 1);
}

TEST(ProgramStartTest, WithAControlFileItShowsTheMainDialogUnderItsTitle) {
  ProgramFolder folder;
  folder.PutText(QStringLiteral("UpDateMng.txt"), kControlFile);
  const Outcome outcome = folder.Start();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.Starting(QStringLiteral("WINDOW")),
            QStringList{QStringLiteral("WINDOW\tModel A RFモジュール ファームウェアアップデート(2.10 EU)")});
  EXPECT_TRUE(outcome.Starting(QStringLiteral("BOX")).isEmpty());
  // The maker's name is the organisation the program's one setting is kept under.
  EXPECT_TRUE(outcome.lines.contains(QStringLiteral("ORGANISATION\tKessmor Corporation")));
}

// The update files may lie elsewhere: --dir names their folder, and an UpDateMng.txt given
// as the one argument (as a file manager opens it) names its own folder.
TEST(ProgramStartTest, UpdateFolderFromDirOrFromTheControlFileGiven) {
  ProgramFolder program;  // no control file beside the program
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  QFile control(elsewhere.filePath(QStringLiteral("UpDateMng.txt")));
  ASSERT_TRUE(control.open(QIODevice::WriteOnly));
  control.write(kControlFile);
  control.close();
  for (const QStringList& arguments : {QStringList{QStringLiteral("--dir"), elsewhere.path()},
                                       QStringList{control.fileName()}}) {
    const Outcome outcome = program.Start(arguments);
    EXPECT_EQ(outcome.exit_status, 0) << arguments.join(' ').toStdString();
    EXPECT_EQ(outcome.Starting(QStringLiteral("WINDOW")),
              QStringList{QStringLiteral("WINDOW\tModel A RFモジュール ファームウェアアップデート(2.10 EU)")});
  }
}

TEST(ProgramStartTest, AResourceLibraryBesideTheProgramReplacesTheTexts) {
  struct Case {
    const char* name;
    QString library;
    QString window;  // empty: no window at all
    const char* error = nullptr;  // on standard error
  };
  const Case cases[] = {
      {"other texts", QStringLiteral(VLX_RESOURCES_TEST_DATA_DIR "/other_texts64.dll"),
       QStringLiteral("WINDOW\tModel A Test library caption(2.10 EU)")},
      {"32-bit image", QStringLiteral(VLX_RESOURCES_TEST_DATA_DIR "/other_texts32.dll"),
       QStringLiteral("WINDOW\tModel A Test library caption(2.10 EU)")},
      {"no template 102", QString::fromStdString(gui_test::GuiTestDataPath("no_main_dialog.dll")), QString(),
       "VLX880GW_Ostrevin.dllは使えません: it has no main dialog (dialog template 102)。正しいものに置き換えるか"},
      // Not a library at all: the program keeps its own resources.
      {"not a library", QStringLiteral(VLX_GUI_TEST_DATA_DIR "/system_menu.o"),
       QStringLiteral("WINDOW\tModel A RFモジュール ファームウェアアップデート(2.10 EU)")},
  };
  for (const Case& c : cases) {
    ProgramFolder folder;
    folder.PutText(QStringLiteral("UpDateMng.txt"), kControlFile);
    folder.PutLibrary(c.library);
    const Outcome outcome = folder.Start();
    EXPECT_EQ(outcome.exit_status, 0) << c.name;
    const QStringList expected = c.window.isEmpty() ? QStringList() : QStringList{c.window};
    EXPECT_EQ(outcome.Starting(QStringLiteral("WINDOW")), expected) << c.name;
    EXPECT_TRUE(outcome.Starting(QStringLiteral("BOX")).isEmpty()) << c.name;
    if (c.error != nullptr) {
      EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.error))) << c.name << ": " << outcome.errors.toStdString();
    } else {
      EXPECT_FALSE(outcome.errors.contains(QStringLiteral("は使えません"))) << c.name;
    }
  }
}

// A library whose main dialog would take the program down or a screen's worth of memory
// ends the start-up as a library without one does, and says why on standard error.
TEST(ProgramStartTest, AHostileMainDialogIsRefusedAndNamedOnStandardError) {
  const std::string source = gui_test::GuiTestDataPath("system_menu.dll");
  const std::optional<std::vector<std::uint8_t>> raw =
      gui_test::LoadLibraryFile(source)->FindRawResource(kResourceTypeDialog, 102);
  ASSERT_TRUE(raw.has_value());
  QFile file(QString::fromStdString(source));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray library = file.readAll();
  const qsizetype at = library.indexOf(QByteArray(reinterpret_cast<const char*>(raw->data()),
                                                  static_cast<qsizetype>(raw->size())));
  ASSERT_GE(at, 0);
  ASSERT_EQ(static_cast<unsigned char>(library[at + 2]), 0xFF) << "the extended form";
  struct Case {
    qsizetype offset;  // of a 16-bit field in the template: 16 the control count, 22 and 24 the size
    std::uint16_t value;
    const char* error;
  };
  for (const Case& c : {Case{16, 32000, "it lists 32000 controls; at most 1024 are accepted"},
                        Case{22, 32767, "its size 32767 x "}, Case{24, 0xFFF0, " x -16 dialog units"}}) {
    QByteArray hostile = library;
    hostile[at + c.offset] = static_cast<char>(c.value & 0xFF);
    hostile[at + c.offset + 1] = static_cast<char>(c.value >> 8);
    ProgramFolder folder;
    folder.PutText(QStringLiteral("UpDateMng.txt"), kControlFile);
    folder.PutText(QStringLiteral("VLX880GW_Ostrevin.dll"), hostile);
    const Outcome outcome = folder.Start();
    EXPECT_EQ(outcome.exit_status, 0) << c.error;
    EXPECT_TRUE(outcome.Starting(QStringLiteral("WINDOW")).isEmpty()) << c.error;
    // The library has no text for it: the built-in one says it, with the window layer's own words.
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("VLX880GW_Ostrevin.dllは使えません: its main dialog "
                                                       "(dialog template 102) cannot be used: ")))
        << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.error))) << outcome.errors.toStdString();
  }
}

// A library too large to be one is not read; the line that says so is the string table's,
// as the command-line updater's is, and the built-in texts are used.
TEST(ProgramStartTest, AResourceLibraryTooLargeIsNamedAndTheBuiltInTextsAreUsed) {
  ProgramFolder folder;
  folder.PutText(QStringLiteral("UpDateMng.txt"), kControlFile);
  folder.PutEmptyFile(QStringLiteral("VLX880GW_Ostrevin.dll"), static_cast<qint64>(kMaxResourceLibrarySize) + 1);
  const Outcome outcome = folder.Start();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.Starting(QStringLiteral("WINDOW")),
            QStringList{QStringLiteral("WINDOW\tModel A RFモジュール ファームウェアアップデート(2.10 EU)")});
  EXPECT_TRUE(outcome.errors.contains(
      QStringLiteral("VLX880GW_Ostrevin.dll (16777217 > 16777216): リソースライブラリとしては大きすぎるため、"
                     "組み込みの文言を使います。\n")))
      << outcome.errors.toStdString();
}

TEST(ProgramStartTest, TheLibrarysCaptionIsUsedForTheBoxesOfTheStartUp) {
  ProgramFolder folder;
  folder.PutLibrary(QStringLiteral(VLX_RESOURCES_TEST_DATA_DIR "/other_texts64.dll"));
  const Outcome outcome = folder.Start();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.Starting(QStringLiteral("BOX")),
            QStringList{QStringLiteral("BOX\t0x40\tTest library caption\tBad control file.")});
}

// The image of the runs on the simulated unit.
QByteArray SimulatedRunImage() { return QByteArray(32 * 1024, '\x5A'); }

// One run of the program, its update button pressed, on the simulated unit at full speed
// with `faults` (the simulator's --fault texts) and the program's `extra` arguments.
Outcome RunOnSimulatedUnit(const QStringList& faults, const QStringList& extra = {}) {
  QProcess simulator;
  QStringList arguments{QStringLiteral("--line-speed"), QStringLiteral("off"), QStringLiteral("--flash-write-ms"),
                        QStringLiteral("0")};
  for (const QString& fault : faults) arguments << QStringLiteral("--fault") << fault;
  simulator.start(QStringLiteral(VLX_SIMULATOR_PROGRAM), arguments);
  EXPECT_TRUE(simulator.waitForStarted());
  while (!simulator.canReadLine() && simulator.waitForReadyRead(10000)) {
  }
  const QString device = QString::fromUtf8(simulator.readLine()).trimmed();
  EXPECT_FALSE(device.isEmpty());

  ProgramFolder folder;
  folder.PutText(QStringLiteral("UpDateMng.txt"), kShortRunControlFile);
  QTemporaryDir image_folder;
  QFile image(image_folder.filePath(QStringLiteral("image.bin")));
  EXPECT_TRUE(image.open(QIODevice::WriteOnly));
  image.write(SimulatedRunImage());
  image.close();
  folder.PutFile(QStringLiteral("VLX880GW_RF_Firm.bin"), image.fileName());
  const Outcome outcome = folder.Start(QStringList{QStringLiteral("--port"), device} + extra, true);
  simulator.terminate();
  simulator.waitForFinished();
  return outcome;
}

TEST(ProgramStartTest, UpdatesTheSimulatedUnitOnThePortGivenWithPort) {
  const Outcome outcome = RunOnSimulatedUnit({});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.Starting(QStringLiteral("BOX")),
            QStringList{QStringLiteral("BOX\t0x40\tRFモジュール ファームウェアアップデート\tアップデート成功")})
      << outcome.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(outcome.errors.contains(QStringLiteral("警告")) || outcome.errors.contains(QStringLiteral("warning")))
      << outcome.errors.toStdString();
}

// The dialog's record names the image by the hash of the file the fixture wrote (the bytes the
// run read and sent). A pseudo-terminal has no USB adapter, so its USB serial number stays empty.
TEST(ProgramStartTest, TheRunsRecordCarriesTheImagesHash) {
  QTemporaryDir state;
  const QString history = state.filePath(QStringLiteral("history.sqlite3"));
  const Outcome outcome = RunOnSimulatedUnit({}, {QStringLiteral("--history-db"), history});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.errors.toStdString();
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  HistoryStore store(history.toStdString(), *texts);
  std::string problem;
  const std::vector<HistoryRecord> records = store.List({}, problem);
  ASSERT_EQ(records.size(), 1u) << problem << outcome.errors.toStdString();
  EXPECT_EQ(records[0].outcome, "succeeded");
  EXPECT_EQ(records[0].image_sha256,
            QCryptographicHash::hash(SimulatedRunImage(), QCryptographicHash::Sha256).toHex().toStdString());
  EXPECT_EQ(records[0].usb_serial, "");
}

// A record the history cannot keep is shown where the person at the bench looks: in a box after
// the run's own, naming the file, and in the log.
TEST(ProgramStartTest, ARecordNotKeptIsShownInABoxAfterTheRunsOwn) {
  QTemporaryDir state;
  const QString taken = state.path();  // a folder where the history file should be
  const Outcome outcome = RunOnSimulatedUnit({}, {QStringLiteral("--history-db"), taken});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.errors.toStdString();
  const QStringList boxes = outcome.Starting(QStringLiteral("BOX"));
  ASSERT_EQ(boxes.size(), 2) << outcome.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("アップデート成功"))) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("BOX\t0x30\t"))) << boxes[1].toStdString();
  EXPECT_TRUE(boxes[1].contains(taken)) << boxes[1].toStdString();
  EXPECT_TRUE(outcome.errors.contains(QStringLiteral("VLX880GW_Ostrevin: ") + taken)) << outcome.errors.toStdString();
}

// The boxes stay as the system shows them; what the run saw beside its result goes to
// standard error, in the program's language.
TEST(ProgramStartTest, ARefusalInsideAnAcceptedAnswerIsWrittenToStandardError) {
  const Outcome outcome = RunOnSimulatedUnit({QStringLiteral("boot-swap:inner-status=0x15")});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.Starting(QStringLiteral("BOX")),
            QStringList{QStringLiteral("BOX\t0x40\tRFモジュール ファームウェアアップデート\tアップデート成功")});
  EXPECT_TRUE(outcome.errors.contains(QStringLiteral(
      "VLX880GW_Ostrevin: 警告: RFモジュールが受理の応答の中でBootSwapを拒否しました(ステータス0x15)。\n"
      "VLX880GW_Ostrevin: 警告: アップデート成功と報告されましたが、VLX880GWはまだ古いファームウェアで動いているかもしれ"
      "ません。バージョンを確かめて下さい。\n")))
      << outcome.errors.toStdString();
}

// Logout, shutdown or a closed terminal in the middle of a run: the run finishes, reports and
// the program then closes; the RF module is never left in flash-write mode.
TEST(ProgramStartTest, StopSignalsDuringARunLetItFinishReportAndClose) {
  QTemporaryDir work;
  const QString transcript = work.filePath(QStringLiteral("transcript.json"));
  QProcess simulator;
  simulator.start(QStringLiteral(VLX_SIMULATOR_PROGRAM), {QStringLiteral("--line-speed"), QStringLiteral("on"),
                                                          QStringLiteral("--transcript"), transcript,
                                                          QStringLiteral("--verbose")});
  ASSERT_TRUE(simulator.waitForStarted());
  while (!simulator.canReadLine() && simulator.waitForReadyRead(10000)) {
  }
  const QString device = QString::fromUtf8(simulator.readLine()).trimmed();
  ASSERT_FALSE(device.isEmpty());

  ProgramFolder folder;
  folder.PutText(QStringLiteral("UpDateMng.txt"), "#T# Model A\n#V# 2.10\n#D# EU\n#S# 8\n#E# 10\n");
  QFile image(work.filePath(QStringLiteral("image.bin")));
  ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  image.write(QByteArray(32 * 1024, '\x5A'));
  image.close();
  folder.PutFile(QStringLiteral("VLX880GW_RF_Firm.bin"), image.fileName());

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("VLX_PRESS_UPDATE"), QStringLiteral("1"));
  program.setProcessEnvironment(environment);
  program.start(folder.program(), {QStringLiteral("--port"), device});
  ASSERT_TRUE(program.waitForStarted());
  // The window shows and the run starts; once the unit has taken the run's third request
  // (its log says so), the signals come.
  QByteArray unit_log;
  simulator.setReadChannel(QProcess::StandardError);
  while (!unit_log.contains("\n#3 s") && simulator.waitForReadyRead(10000)) {
    unit_log += simulator.readAllStandardError();
  }
  ASSERT_TRUE(unit_log.contains("\n#3 s")) << unit_log.toStdString();
  ASSERT_EQ(program.state(), QProcess::Running);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
    ::kill(static_cast<pid_t>(program.processId()), signal_number);
    QThread::msleep(50);
  }
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString out = QString::fromUtf8(program.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QStringLiteral("BOX\t0x40\tRFモジュール ファームウェアアップデート\tアップデート成功")))
      << out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError())
                  .contains(QStringLiteral("VLX880GW_Ostrevin: アップデートは途中で止めません。レポートの後に終わります。\n")));
  simulator.terminate();
  ASSERT_TRUE(simulator.waitForFinished(10000));
  QFile transcript_file(transcript);
  ASSERT_TRUE(transcript_file.open(QIODevice::ReadOnly));
  const QByteArray final_state = transcript_file.readAll();
  EXPECT_TRUE(final_state.contains("\"closings\":1") || final_state.contains("\"closings\": 1"))
      << final_state.right(400).toStdString();
}

TEST(ProgramCommandLineTest, HelpVersionAndWrongArguments) {
  const QString program = QStringLiteral(VLX_DESKTOP_PROGRAM);
  const Outcome version = RunProgram(program, {QStringLiteral("--version")});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.lines, QStringList{QStringLiteral("VLX880GW_Ostrevin 1.0.0")});

  const Outcome help = RunProgram(program, {QStringLiteral("--help")});
  EXPECT_EQ(help.exit_status, 0);
  ASSERT_FALSE(help.lines.isEmpty());
  EXPECT_EQ(help.lines.front(), QStringLiteral("Usage: VLX880GW_Ostrevin [options] [FILE]"));
  EXPECT_FALSE(help.lines.filter(QStringLiteral("--port <PATH>")).isEmpty());
  EXPECT_FALSE(help.lines.filter(QStringLiteral("--dir <DIR>")).isEmpty());

  // Both answer without any display (over ssh, say): no platform plugin is even loaded.
  for (const char* option : {"--help", "--version"}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program, {QString::fromLatin1(option)});
    ASSERT_TRUE(process.waitForFinished(30000)) << option;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << option;
    EXPECT_EQ(process.exitCode(), 0) << option;
    EXPECT_FALSE(process.readAllStandardOutput().isEmpty()) << option;
  }

  struct Case {
    QStringList arguments;
    const char* error;
  };
  const Case wrong[] = {
      {{QStringLiteral("--bogus")}, "VLX880GW_Ostrevin: 不明なオプション'bogus'です。\n"},
      {{QStringLiteral("--port")}, "'--port'の後に値がありません。"},
      {{QStringLiteral("--port"), QStringLiteral("")}, "--portに指定できるのは1つだけです。"},
      {{QStringLiteral("one"), QStringLiteral("two")}, "余分な引数'two'があります。"},
      {{QStringLiteral("--dir"), QStringLiteral("/tmp"), QStringLiteral("file")}, "--dirとファイルはどちらか一方だけ"},
      {{QStringLiteral("--dir"), QStringLiteral("")}, "--dirに指定できるのは1つだけです。"},
      // A wrong argument is shown, but never as a control of the terminal.
      {{QStringLiteral("one"), QStringLiteral("two\x1b[2J")}, "余分な引数'two\uFFFD[2J'があります。\n'VLX880GW_Ostrevin --help'"},
  };
  for (const Case& c : wrong) {
    const Outcome outcome = RunProgram(program, c.arguments);
    EXPECT_EQ(outcome.exit_status, 2) << c.error;
    EXPECT_TRUE(outcome.errors.contains(QString::fromUtf8(c.error))) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.lines.isEmpty()) << c.error;
  }
}

}  // namespace
}  // namespace vlx
