// Writes icon 128 of the program's built-in resources as a PNG file of the given size, for
// the desktop's icon theme (which reads no .ico files). Usage: vlx880gw-icon-png SIZE OUT.png
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <iostream>

#include "app/resource_module.h"
#include "app/resource_reader.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  bool size_ok = false;
  const int size = args.size() == 3 ? args[1].toInt(&size_ok) : 0;
  if (!size_ok || size <= 0) {
    std::cerr << "usage: vlx880gw-icon-png SIZE OUT.png\n";
    return 2;
  }
  const std::unique_ptr<vlx::ResourceModule> resources = vlx::LoadBuiltInResources();
  const std::optional<vlx::IconGroup> group = resources->FindIcon(128);
  if (!group) {
    std::cerr << "vlx880gw-icon-png: the built-in resources hold no icon 128\n";
    return 1;
  }
  const std::vector<std::uint8_t> ico = group->ToIcoFile();
  QByteArray bytes(reinterpret_cast<const char*>(ico.data()), static_cast<qsizetype>(ico.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ICO");
  // The image closest to the size asked for, preferring the larger one.
  QImage best;
  for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
    if (!reader.jumpToImage(i) && i > 0) break;
    const QImage image = reader.read();
    if (image.isNull()) continue;
    const auto distance = [size](const QImage& candidate) {
      const int d = candidate.width() - size;
      return d >= 0 ? d : 10000 - d;
    };
    if (best.isNull() || distance(image) < distance(best)) best = image;
  }
  if (best.isNull()) {
    std::cerr << "vlx880gw-icon-png: icon 128 holds no readable image\n";
    return 1;
  }
  if (best.width() != size) {
    best = best.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  if (!best.convertToFormat(QImage::Format_ARGB32).save(args[2], "PNG")) {
    std::cerr << "vlx880gw-icon-png: cannot write " << args[2].toStdString() << "\n";
    return 1;
  }
  return 0;
}
