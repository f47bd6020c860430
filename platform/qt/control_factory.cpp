/*
 * Builds Qt widgets from dialog template controls. CreateControl maps the control's rectangle from
 * dialog units and picks a maker by class name (Button, Static, msctls_progress32, SysLink, else a
 * plain placeholder QWidget). It then applies geometry, focus, enabled and visible state from the
 * style bits. Each maker turns the style bits it knows into Qt settings and returns the widget
 * with its ControlKind, which decides the later geometry and focus handling. Every widget is
 * created with `parent` as its Qt parent.
 */
#include "platform/qt/control_factory.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/link_label.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/resource_icon.h"

namespace vlx {
namespace {

bool ClassIs(const DialogControl& control, const char16_t* name) {
  // The class name is compared case-insensitively, so "BUTTON" matches "Button".
  return ToQString(control.class_name).compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0;
}

// Text that a control carries (an ordinal names a resource and is no text).
QString ControlText(const DialogControl& control) {
  return control.text.ordinal ? QString() : ToQString(control.text.text);
}

void ApplyFrame(QFrame* frame, const DialogControl& control) {
  // The sunken look wins when WS_BORDER is also set. With neither, the widget keeps Qt's default
  // frame.
  if ((control.style & SS_SUNKEN) != 0 || (control.ex_style & WS_EX_STATICEDGE) != 0 ||
      (control.ex_style & WS_EX_CLIENTEDGE) != 0) {
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
  } else if ((control.style & WS_BORDER) != 0) {
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
  }
}

CreatedControl MakeButton(const DialogControl& control, QWidget* parent) {
  auto* button = new QPushButton(ControlText(control), parent);
  // Every push button kind is shown as a push button; a default push button answers Enter.
  button->setAutoDefault(true);
  // BS_TYPEMASK isolates the button type, so BS_DEFPUSHBUTTON is compared as a whole value. Other
  // types, check boxes included, also end up as plain push buttons.
  button->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  return {button, ControlKind::kPushButton};
}

CreatedControl MakeIcon(const DialogControl& control, const ResourceModule& resources,
                        const QRect& rect, QWidget* parent) {
  auto* label = new QLabel(parent);
  QIcon icon;
  // Without an ordinal the icon stays null; the label is still placed but shows nothing.
  if (control.text.ordinal) icon = LoadResourceIcon(resources, *control.text.ordinal);
  // An icon control takes the size of the icon unless told to keep its own.
  QRect place(rect.topLeft(), QSize(kLargeIconSize, kLargeIconSize));
  if ((control.style & SS_REALSIZECONTROL) != 0) {
    place = rect;
  } else if ((control.style & SS_CENTERIMAGE) != 0) {
    place.moveCenter(rect.center());
  }
  if (!icon.isNull()) label->setPixmap(icon.pixmap(place.size()));
  label->setAlignment(Qt::AlignCenter);
  // The geometry is final here; CreateControl skips setGeometry for kIcon so that it does not
  // overwrite this.
  label->setGeometry(place);
  return {label, ControlKind::kIcon};
}

CreatedControl MakeStatic(const DialogControl& control, const ResourceModule& resources,
                          const QRect& rect, QWidget* parent) {
  const std::uint32_t type = control.style & SS_TYPEMASK;
  if (type == SS_ICON) return MakeIcon(control, resources, rect, parent);
  // type <= SS_RIGHT covers left, centred and right text. These wrap, whereas SS_SIMPLE and
  // SS_LEFTNOWORDWRAP stay on one line.
  if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
    QString text = ControlText(control);
    // Without SS_NOPREFIX each '&' marks a mnemonic and is removed, while "&&" leaves one '&'.
    if ((control.style & SS_NOPREFIX) == 0) text = StripMnemonics(text);
    auto* label = new QLabel(parent);
    // Plain text format, so that characters such as '<' in the template are shown, not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (type == SS_CENTER) horizontal = Qt::AlignHCenter;
    if (type == SS_RIGHT) horizontal = Qt::AlignRight;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(type <= SS_RIGHT);
    ApplyFrame(label, control);
    return {label, ControlKind::kText};
  }
  // Rectangles, frames and etched lines; pictures of other kinds are not shown.
  auto* frame = new QFrame(parent);
  // Any other type, rectangles and pictures included, gets only the border that ApplyFrame derives
  // from the style bits.
  switch (type) {
    case 0x10:  // etched horizontal line
      frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      break;
    case 0x11:  // etched vertical line
      frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      break;
    case 0x07: case 0x08: case 0x09:  // black, grey and white frames
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      break;
    case 0x12:  // etched frame
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      break;
    default:
      ApplyFrame(frame, control);
      break;
  }
  return {frame, ControlKind::kFrame};
}

CreatedControl MakeProgressBar(const DialogControl& control, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setTextVisible(false);
  // The bar starts empty with a fixed 0..100 range and no text on it.
  bar->setRange(0, 100);
  bar->setValue(0);
  if ((control.style & PBS_VERTICAL) != 0) bar->setOrientation(Qt::Vertical);
  // The style draws a bar in a frame; a bar whose template gives it no border is drawn flat.
  if ((control.style & WS_BORDER) == 0) bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; }"));
  return {bar, ControlKind::kProgressBar};
}

CreatedControl MakeLink(const DialogControl& control, QWidget* parent) {
  // The tab-stop flag is passed on to LinkLabel. Link text always wraps, aligned right only with
  // LWS_RIGHT.
  auto* link = new LinkLabel(ControlText(control), (control.style & WS_TABSTOP) != 0, parent);
  const Qt::Alignment horizontal =
      (control.style & LWS_RIGHT) != 0 ? Qt::AlignRight : Qt::AlignLeft;
  link->setAlignment(horizontal | Qt::AlignTop);
  link->setWordWrap(true);
  return {link, ControlKind::kLink};
}

}  // namespace

// A lone '&' is dropped, even at the end of the text, and "&&" becomes '&': "Save && &Exit" gives
// "Save & Exit".
QString StripMnemonics(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        result += u'&';
        ++i;
      }
      continue;
    }
    result += text[i];
  }
  return result;
}

CreatedControl CreateControl(const DialogControl& control, const ResourceModule& resources,
                             const DialogBaseUnits& units, QWidget* parent) {
  // Mapped once up front, because the static and icon makers need the rectangle too.
  const QRect rect = MapDialogRect(units, control.x, control.y, control.cx, control.cy);
  CreatedControl created;
  if (ClassIs(control, u"Button")) {
    created = MakeButton(control, parent);
  } else if (ClassIs(control, u"Static")) {
    created = MakeStatic(control, resources, rect, parent);
  } else if (ClassIs(control, u"msctls_progress32")) {
    created = MakeProgressBar(control, parent);
  } else if (ClassIs(control, u"SysLink")) {
    created = MakeLink(control, parent);
  } else {
    // An unknown class still gets an empty widget, so that the control keeps its place, its
    // visibility and its enabled state.
    created = {new QWidget(parent), ControlKind::kUnknown};
  }
  QWidget* widget = created.widget;
  if (created.kind != ControlKind::kIcon) widget->setGeometry(rect);
  // The dialog shows its own context menu (its window menu) wherever it is clicked.
  widget->setContextMenuPolicy(Qt::NoContextMenu);

  const bool tab_stop = (control.style & WS_TABSTOP) != 0;
  switch (created.kind) {
    case ControlKind::kPushButton:
      // A click focuses a button even when Tab passes it by.
      widget->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
      break;
    case ControlKind::kLink:
      widget->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::NoFocus);
      break;
    // Text, icons, frames, progress bars and unknown controls never take focus, even when
    // WS_TABSTOP is set.
    default:
      widget->setFocusPolicy(Qt::NoFocus);
      break;
  }
  if ((control.style & WS_DISABLED) != 0) widget->setEnabled(false);
  // Without WS_VISIBLE the widget is hidden. With it, the widget is left at Qt's default and is
  // shown along with its parent.
  if ((control.style & WS_VISIBLE) == 0) widget->setVisible(false);
  return created;
}

}  // namespace vlx
