// The link control: text in which <a>...</a> marks clickable links. A label with rich text
// whose links report their index, so the dialog can send NM_CLICK for its control id.
#pragma once

#include <QLabel>
#include <QString>

namespace vlx {

// Rich text for a link control's markup: the text outside the links is escaped, each
// <a ...>...</a> (tag names in any case, attributes ignored) becomes a link whose target is
// its index ("0", "1", ...). An <a> that is never closed runs to the end of the text.
QString LinkMarkupToRichText(const QString& markup);

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  LinkLabel(const QString& markup, bool keyboard_access, QWidget* parent);

 signals:
  // A link was clicked or activated from the keyboard.
  void LinkClicked(int link_index);
};

}  // namespace vlx
