#pragma once

#include <QString>

class QWidget;

namespace Lcl {

// Says `text` to the screen reader of `window`'s window, once, whatever control has the focus. Qt 6.4 has no
// announcement event: the window holds an accessible notification, named after the text and shown again
// for each one, which is what Orca reads as it appears. It is seen nowhere and takes no click, key nor Tab.
void announce(QWidget *window, const QString &text);

// The object name of that notification, and its role as the accessibility tree shows it.
inline constexpr const char *AnnouncementName = "anAnnouncement";

} // namespace Lcl
