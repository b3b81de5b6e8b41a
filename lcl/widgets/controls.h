#pragma once

#include <QByteArray>
#include <QColor>

#include <functional>

class QAbstractButton;
class QAction;
class QTimer;
class QComboBox;
class QRadioButton;
class QWidget;

// The few control behaviours the program relies on that Qt does differently out of the box.
namespace Lcl {

// Colours by the names the program uses; an invalid colour stands for the control's normal one.
inline const QColor clDefault;
inline const QColor clAqua(0, 255, 255);
inline const QColor clLime(0, 255, 0);
inline const QColor clRed(255, 0, 0);

// Background colour, read back exactly as written. The text turns black or white to read on it.
void setColor(QWidget *control, const QColor &color);
QColor color(const QWidget *control);
// Text colour; the background turns black or white for it to read, in an edit only while it holds
// text.
void setFontColor(QWidget *control, const QColor &color);

// Writing false on the checked button leaves the whole group unchecked (Qt's exclusive group would
// refuse).
void setChecked(QRadioButton *button, bool checked);

// Captions as raw UTF-8 bytes: what is read back is exactly what was written, even when the bytes
// are not valid UTF-8, and an "&" shows as itself rather than as a shortcut mark.
void setCaption(QAbstractButton *button, QByteArrayView caption);
QByteArray caption(const QAbstractButton *button);

// Appends a text to the items as lines: split at CR, LF or CR LF, one item per line, nothing for an
// empty text. Items keep their raw bytes.
void appendLines(QComboBox *combo, QByteArrayView text);
// The selected item's bytes, or empty when nothing is selected.
QByteArray comboText(const QComboBox *combo);
// Selects by position; an index past the items selects nothing.
void setItemIndex(QComboBox *combo, int index);

// Runs `handler` (guarded) when the item is clicked. Qt would toggle a checkable item by itself;
// here only the handler sets check marks, so an item never shows a state its handler did not choose.
void onClick(QAction *item, const std::function<void()> &handler);
// Sets a timer's interval; a running timer restarts its count only when the interval changes.
void setInterval(QTimer *timer, int msec);
} // namespace Lcl
