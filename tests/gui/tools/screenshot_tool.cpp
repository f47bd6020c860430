// vlx880gw-screenshots OUT_DIR [LIBRARY]: shows the program's dialogs against the simulated
// unit (in process, at a quick line speed) and writes PNG pictures of them: the idle dialog,
// the dialog during a run, the result boxes, the version message, and, with a resource library
// whose main dialog has a system menu, the window menu and the About box. With LIBRARY (the
// English one, say), every picture shows that resource library; it needs a system menu. Run it on a real display
// or under Xvfb (scripts/screenshots.sh); window titles go to titles.txt, since a grab holds
// no title bar.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "resources/app_messages.h"
#include "desktop/about_dialog.h"
#include "resources/resource_reader.h"
#include "link/clock.h"
#include "platform/qt/link_label.h"
#include "platform/qt/qt_message_box_sink.h"
#include "platform/qt/resource_icon.h"
#include "platform/qt/template_font.h"
#include "sim/fault_plan.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "support/pattern_image.h"
#include "tests/common/memory_program_files.h"
#include "ui/main_dialog.h"
#include "update/control_file.h"
#include "update/firmware_image.h"

namespace {

using namespace vlx;

class Shooter {
 public:
  explicit Shooter(QString dir) : dir_(std::move(dir)) {}

  // One window with its frame where a window manager draws one and the screen can be read;
  // the window's own contents otherwise.
  void Grab(QWidget& widget, const QString& name) { GrabScene({&widget}, name, 0); }
  // The screen around `widgets` (the dialog and what lies on it), or the last widget alone
  // where the screen cannot be read.
  void GrabScene(const std::vector<QWidget*>& widgets, const QString& name, int margin = 12) {
    QPixmap shot;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && screen != nullptr) {
      QRect area;
      for (QWidget* widget : widgets) area |= widget->frameGeometry();
      area.adjust(-margin, -margin, margin, margin);
      shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }
    if (shot.isNull()) shot = widgets.back()->grab();
    Save(shot, name, widgets.back()->windowTitle());
  }
  void Note(const QString& line) { titles_ << line << "\n"; }
  bool Write() {
    titles_.flush();
    QFile file(dir_ + QStringLiteral("/titles.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(titles_text_.toUtf8());
    return ok_;
  }

 private:
  void Save(const QPixmap& pixmap, const QString& name, const QString& title) {
    const QString path = dir_ + QLatin1Char('/') + name;
    if (!pixmap.save(path, "PNG")) {
      std::cerr << "cannot write " << path.toStdString() << "\n";
      ok_ = false;
      return;
    }
    Note(name + QStringLiteral(": ") + title);
    std::cout << path.toStdString() << "\n";
  }

  QString dir_;
  QString titles_text_;
  QTextStream titles_{&titles_text_};
  bool ok_ = true;
};

// One dialog run: a resource module, the simulated unit and the real message boxes.
struct Scene {
  explicit Scene(const ResourceModule& module)
      : resources(module), messages(module, sink), ports(unit, clock),
        services{ports, clock, messages, files} {
    files.Put(kControlFileName, std::string_view("#T# Model A\n#V# 2.10\n#D# EU\n#S# 0\n#E# 32\n"));
    files.Put(kFirmwareFileName, gui_test::PatternImage());
    // A quick line, so that a whole run takes a few seconds.
    unit.timing().emulate_line = true;
    unit.timing().baud = 115200;
    unit.timing().flash_write_ms = 15;
  }

  const ResourceModule& resources;
  QtMessageBoxSink sink;
  AppMessages messages;
  test::MemoryProgramFiles files;
  RealClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports;
  UpdateServices services;
};

// Runs `steps` one after another from a polling timer while the dialogs' own loops run; each
// step returns true when it is done.
class Script {
 public:
  void Add(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  void Start() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ < steps_.size() && steps_[next_]()) ++next_;
      if (next_ == steps_.size()) timer_.stop();
    });
    timer_.start(60);
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  QTimer timer_;
  std::vector<std::function<bool()>> steps_;
  std::size_t next_ = 0;
};

QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

void Click(QWidget* widget) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QTimer::singleShot(0, button, [button] { button->click(); });
  }
}

// A step that waits `count` ticks (lets the window paint).
std::function<bool()> Pause(int count) {
  auto left = std::make_shared<int>(count);
  return [left] { return --*left <= 0; };
}

bool RunMainScenes(Shooter& shooter, const ResourceModule& resources) {
  Scene scene(resources);
  CVLX880GWOstrevinDlg dialog(resources, scene.services, [] {});
  scene.sink.SetOwner(&dialog);
  Script script;
  script.Add([&] { return dialog.isVisible(); });
  script.Add(Pause(4));
  script.Add([&] {
    shooter.Grab(dialog, QStringLiteral("01-idle.png"));
    Click(dialog.GetDlgItem(kIdUpdateButton));
    return true;
  });
  script.Add([&] {
    auto* bar = qobject_cast<QProgressBar*>(dialog.GetDlgItem(kIdProgressBar));
    return dialog.Controller().IsRunning() && bar != nullptr && bar->value() >= 30;
  });
  script.Add([&] {
    shooter.Grab(dialog, QStringLiteral("02-running.png"));
    return true;
  });
  script.Add([&] { return OpenBox() != nullptr; });
  script.Add(Pause(3));
  script.Add([&] {
    QMessageBox* box = OpenBox();
    shooter.Grab(*box, QStringLiteral("03-success-box.png"));
    shooter.GrabScene({&dialog, box}, QStringLiteral("04-success-on-dialog.png"));
    Click(box->button(QMessageBox::Ok));
    return true;
  });
  script.Add([&] { return OpenBox() == nullptr && !dialog.Controller().IsRunning(); });
  script.Add(Pause(3));
  script.Add([&] {
    shooter.Grab(dialog, QStringLiteral("05-after-success.png"));
    // The second run fails at the verification of block 8.
    scene.unit.faults().Add(*sim::ParseFault("verify:block=8:status=0x15").fault);
    Click(dialog.GetDlgItem(kIdUpdateButton));
    return true;
  });
  script.Add([&] { return OpenBox() != nullptr; });
  script.Add(Pause(3));
  script.Add([&] {
    QMessageBox* box = OpenBox();
    shooter.GrabScene({&dialog, box}, QStringLiteral("06-failure-on-dialog.png"));
    shooter.Grab(*box, QStringLiteral("07-failure-box.png"));
    Click(box->button(QMessageBox::Ok));
    return true;
  });
  script.Add([&] { return OpenBox() == nullptr && !dialog.Controller().IsRunning(); });
  script.Add([&] {
    auto* link = qobject_cast<LinkLabel*>(dialog.GetDlgItem(kIdVersionLink));
    QTimer::singleShot(0, link, [link] { emit link->linkActivated(QStringLiteral("0")); });
    return true;
  });
  script.Add([&] { return OpenBox() != nullptr; });
  script.Add(Pause(3));
  script.Add([&] {
    QMessageBox* box = OpenBox();
    shooter.Grab(*box, QStringLiteral("08-version-box.png"));
    Click(box->button(QMessageBox::Ok));
    return true;
  });
  script.Add([&] { return OpenBox() == nullptr; });
  script.Add([&] {
    dialog.close();
    return true;
  });
  script.Start();
  dialog.DoModal();
  return script.Finished();
}

bool RunAboutScenes(Shooter& shooter, const ResourceModule& resources) {
  Scene scene(resources);
  std::unique_ptr<CAboutDlg> about;
  CVLX880GWOstrevinDlg* main_dialog = nullptr;
  CVLX880GWOstrevinDlg dialog(resources, scene.services, [&] {
    about = std::make_unique<CAboutDlg>(resources, main_dialog);
    about->DoModal();
    about.reset();
  });
  main_dialog = &dialog;
  scene.sink.SetOwner(&dialog);
  Script script;
  QPointer<QMenu> menu;
  script.Add([&] { return dialog.isVisible(); });
  script.Add(Pause(4));
  script.Add([&] {
    // The window menu, as a right click on the dialog opens it.
    menu = dialog.CreateSystemContextMenu(&dialog);
    if (menu == nullptr) return true;
    menu->popup(dialog.mapToGlobal(QPoint(dialog.width() / 3, dialog.height() / 2)));
    return true;
  });
  script.Add(Pause(4));
  script.Add([&] {
    if (menu != nullptr) {
      shooter.GrabScene({&dialog, menu.data()}, QStringLiteral("09-window-menu.png"));
      menu->close();
    }
    QTimer::singleShot(0, &dialog, [&] { dialog.SendSysCommand(kAboutCommand); });
    return true;
  });
  script.Add([&] { return about != nullptr && about->isVisible(); });
  script.Add(Pause(4));
  script.Add([&] {
    shooter.Grab(*about, QStringLiteral("10-about.png"));
    shooter.GrabScene({&dialog, about.get()}, QStringLiteral("11-about-on-dialog.png"));
    Click(about->GetDlgItem(IDOK));
    return true;
  });
  script.Add([&] { return QApplication::activeModalWidget() == &dialog; });
  script.Add([&] {
    dialog.close();
    return true;
  });
  script.Start();
  dialog.DoModal();
  return script.Finished() && dialog.HasAboutCommand();
}

std::unique_ptr<ResourceModule> ReadLibrary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return ParseResourceLibrary(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2 && args.size() != 3) {
    std::cerr << "usage: vlx880gw-screenshots OUT_DIR [LIBRARY]\n";
    return 2;
  }
  if (!QDir().mkpath(args[1])) {
    std::cerr << "cannot create " << args[1].toStdString() << "\n";
    return 1;
  }
  Shooter shooter(args[1]);
  std::unique_ptr<ResourceModule> built_in = LoadBuiltInResources();
  if (args.size() == 3) {
    built_in = ReadLibrary(args[2].toStdString());
    if (built_in == nullptr) {
      std::cerr << "cannot read the resource library " << args[2].toStdString() << "\n";
      return 1;
    }
  }
  // As the program's start-up does it.
  QApplication::setWindowIcon(LoadResourceIcon(*built_in, kProgramIcon));
  if (const std::optional<DialogTemplate> main_template = built_in->FindDialog(kMainDialogTemplate)) {
    CoverJapaneseInApplicationFont(FontForTemplate(*main_template));
  }
  const std::unique_ptr<ResourceModule> with_menu =
      ReadLibrary(args.size() == 3 ? args[2].toStdString()
                                   : std::string(VLX_GUI_TEST_DATA_DIR) + "/system_menu.dll");
  if (with_menu == nullptr) {
    std::cerr << "the test resource library system_menu.dll is missing\n";
    return 1;
  }
  const bool main_ok = RunMainScenes(shooter, *built_in);
  const bool about_ok = RunAboutScenes(shooter, *with_menu);
  if (!shooter.Write() || !main_ok || !about_ok) {
    std::cerr << "not every picture was taken\n";
    return 1;
  }
  return 0;
}
