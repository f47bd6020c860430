#include "desktop/desktop_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

namespace vlx {
namespace {

struct Parser {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"),
                          QStringLiteral("Use this serial device as the only candidate instead "
                                         "of searching by USB id."),
                          QStringLiteral("PATH")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};
  QCommandLineOption version{QStringLiteral("version"),
                             QStringLiteral("Show the program's version and exit.")};

  Parser() {
    parser.setApplicationDescription(
        QStringLiteral("Rewrites the firmware of the RF module in one connected VLX880GW base "
                       "unit.\nUpDateMng.txt and VLX880GW_RF_Firm.bin are read from the "
                       "program's folder."));
    parser.addOption(port);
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
  if (!p.parser.positionalArguments().isEmpty()) {
    options.error = QStringLiteral("Unexpected argument '%1'.").arg(p.parser.positionalArguments().front());
    return options;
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
  return p.parser.helpText();
}

QString DesktopVersionText() { return QStringLiteral("VLX880GW_Ostrevin " VLX_VERSION "\n"); }

}  // namespace vlx
