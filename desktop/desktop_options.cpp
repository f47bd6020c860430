#include "desktop/desktop_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

namespace vlx {
namespace {

struct Parser {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"),
                          QStringLiteral("Use this serial device as the only candidate instead "
                                         "of searching by USB id."),
                          QStringLiteral("PATH")};
  QCommandLineOption dir{QStringLiteral("dir"),
                         QStringLiteral("Read UpDateMng.txt and VLX880GW_RF_Firm.bin from this folder "
                                        "instead of the program's folder."),
                         QStringLiteral("DIR")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};
  QCommandLineOption version{QStringLiteral("version"),
                             QStringLiteral("Show the program's version and exit.")};

  Parser() {
    parser.setApplicationDescription(
        QStringLiteral("Rewrites the firmware of the RF module in one connected VLX880GW base "
                       "unit.\nUpDateMng.txt and VLX880GW_RF_Firm.bin are read from the "
                       "folder that --dir or FILE names, else from the program's folder; when "
                       "neither names one and none lies beside the program, the program asks "
                       "for the folder."));
    parser.addOption(port);
    parser.addOption(dir);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("An UpDateMng.txt: its folder is the update folder "
                                                "(as --dir)."),
                                 QStringLiteral("[FILE]"));
    parser.addOption(help);
    parser.addOption(version);
  }
};

}  // namespace

DesktopOptions ParseDesktopOptions(const QStringList& arguments) {
  Parser p;
  DesktopOptions options;
  if (!p.parser.parse(arguments)) {
    options.error = p.parser.errorText();
    return options;
  }
  const QStringList files = p.parser.positionalArguments();
  if (files.size() > 1) {
    options.error = QStringLiteral("Unexpected argument '%1'.").arg(files.at(1));
    return options;
  }
  if (!files.isEmpty() && p.parser.isSet(p.dir)) {
    options.error = QStringLiteral("Give either --dir or a file, not both.");
    return options;
  }
  if (p.parser.isSet(p.dir)) {
    const QStringList values = p.parser.values(p.dir);
    if (values.size() != 1 || values.front().isEmpty()) {
      options.error = QStringLiteral("--dir takes one folder.");
      return options;
    }
    options.dir = QFile::encodeName(values.front()).toStdString();
  } else if (!files.isEmpty()) {
    if (files.front().isEmpty()) {
      options.error = QStringLiteral("The file name is empty.");
      return options;
    }
    options.dir = QFile::encodeName(QFileInfo(files.front()).absolutePath()).toStdString();
  }
  options.help = p.parser.isSet(p.help);
  options.version = p.parser.isSet(p.version);
  if (p.parser.isSet(p.port)) {
    const QStringList values = p.parser.values(p.port);
    if (values.size() != 1 || values.front().isEmpty()) {
      options.error = QStringLiteral("--port takes one device path.");
      return options;
    }
    options.port = QFile::encodeName(values.front()).toStdString();
  }
  return options;
}

QString DesktopHelpText() {
  Parser p;
  // The help is given before the application object exists (no display is needed for it),
  // and without one the parser does not know the program's name.
  QString text = p.parser.helpText();
  text.replace(QStringLiteral("<executable_name>"), QStringLiteral("VLX880GW_Ostrevin"));
  return text;
}

QString DesktopVersionText() { return QStringLiteral("VLX880GW_Ostrevin " VLX_VERSION "\n"); }

}  // namespace vlx
