/*
 * Turns link-control markup into rich text whose links target their own index, and shows it in a
 * label that turns an activated target back into that index for LinkClicked.
 */
#include "platform/qt/link_label.h"

namespace vlx {
namespace {

// Position just past the '>' of an opening <a> tag at `from`, or -1 when none starts there.
qsizetype OpeningTagEnd(const QString& text, qsizetype from) {
  if (from + 2 > text.size() || text[from] != u'<') return -1;
  if (text[from + 1].toLower() != u'a') return -1;
  // The character after 'a' must be '>' or white space, so a tag such as <abbr> is not taken for a
  // link; at the very end of the text, indexOf finds no '>' and gives -1.
  if (from + 2 < text.size() && text[from + 2] != u'>' && !text[from + 2].isSpace()) return -1;
  const qsizetype close = text.indexOf(u'>', from + 2);
  return close < 0 ? -1 : close + 1;
}

}  // namespace

QString LinkMarkupToRichText(const QString& markup) {
  QString html;
  int link_index = 0;
  qsizetype pos = 0;
  while (pos < markup.size()) {
    qsizetype open = markup.indexOf(u'<', pos);
    qsizetype text_start = -1;
    // A '<' that does not open a link stays as text: the search moves on to the next '<', and
    // everything before the link found is escaped as plain text.
    while (open >= 0) {
      text_start = OpeningTagEnd(markup, open);
      if (text_start >= 0) break;
      open = markup.indexOf(u'<', open + 1);
    }
    if (open < 0) {
      html += markup.mid(pos).toHtmlEscaped();
      break;
    }
    html += markup.mid(pos, open - pos).toHtmlEscaped();
    qsizetype close = markup.indexOf(QStringLiteral("</a>"), text_start, Qt::CaseInsensitive);
    const qsizetype text_end = close < 0 ? markup.size() : close;
    html += QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(link_index++)
                .arg(markup.mid(text_start, text_end - text_start).toHtmlEscaped());
    // Resumes past the four characters of "</a>"; without a closing tag the link took the rest, so
    // the loop ends.
    pos = close < 0 ? markup.size() : close + 4;
  }
  return html;
}

LinkLabel::LinkLabel(const QString& markup, bool keyboard_access, QWidget* parent)
    : QLabel(parent) {
  setTextFormat(Qt::RichText);
  setText(LinkMarkupToRichText(markup));
  setOpenExternalLinks(false);
  Qt::TextInteractionFlags flags = Qt::LinksAccessibleByMouse;
  if (keyboard_access) flags |= Qt::LinksAccessibleByKeyboard;
  setTextInteractionFlags(flags);
  connect(this, &QLabel::linkActivated, this, [this](const QString& target) {
    bool ok = false;
    const int index = target.toInt(&ok);
    // A target that is not a number reports link 0.
    emit LinkClicked(ok ? index : 0);
  });
}

}  // namespace vlx
