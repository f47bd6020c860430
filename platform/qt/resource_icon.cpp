/*
 * Turns an icon group from the resource module into a QIcon by rebuilding an ICO file in memory
 * and reading its images with Qt's ICO reader. LoadResourceIcon first looks up the group by id.
 */
#include "platform/qt/resource_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace vlx {

QIcon IconFromGroup(const IconGroup& group) {
  const std::vector<std::uint8_t> ico = group.ToIcoFile();
  if (ico.empty()) return {};
  QByteArray bytes(reinterpret_cast<const char*>(ico.data()), static_cast<qsizetype>(ico.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ICO");
  QIcon icon;
  // A group may carry several sizes; Qt picks the best one for each use.
  const int count = reader.imageCount();
  // A reader that reports no image count still gets one read, so a lone image is not lost.
  if (count <= 0) {
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
  }
  for (int i = 0; i < count; ++i) {
    // A failed jump stops the loop, and the images already added are kept.
    if (!reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QIcon LoadResourceIcon(const ResourceModule& resources, std::uint32_t id) {
  const std::optional<IconGroup> group = resources.FindIcon(id);
  if (!group) return {};
  return IconFromGroup(*group);
}

}  // namespace vlx
