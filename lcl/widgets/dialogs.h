#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace Lcl {

// What a box shows, as tests see it through the seam below.
struct Box
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers a box instead of showing it; returns the button "pressed". Tests install one to record
// boxes; without one the real modal box is shown.
using BoxHandler = std::function<QMessageBox::StandardButton(const Box &)>;
void setBoxHandler(BoxHandler handler);

// Modal information box with one OK button.
void MessageDlg(const QString &title, const QString &text);
// The same box, opened from the event loop once the caller has returned: a timer's handler that
// announces something this way is not held while the box is open, so the timer keeps its rhythm.
void MessageDlgLater(QObject *context, const QString &title, const QString &text);

// The top-level error report: error icon, the program's name as title, the message ended by a full
// stop, then the choice to go on (OK, also Escape and closing the box) or to end the program at once
// (Abort).
void showErrorBox(const QString &message);
QString errorBoxText(const QString &message);

// Ends the program at once; tests replace it to observe an Abort.
void setAbortHandler(std::function<void()> handler);

// Runs one event handler: no exception may cross the event loop, so any error is reported here.
void runGuarded(const std::function<void()> &handler);

} // namespace Lcl
