#include "announce.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace Lcl {

namespace {

class Announcement : public QWidget
{
    Q_OBJECT

public:
    // A window of its own, held by `parent`: Orca says a notification within a dialog after the whole dialog's
    // text. Like a tool tip, it takes neither the focus nor the window manager's frame, and it stands off the
    // screen.
    explicit Announcement(QWidget *parent)
        : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QLatin1String(AnnouncementName));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground); // should a window system keep it on the screen
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(-100, -100, 1, 1);
    }
};

QAccessibleInterface *announcementInterface(const QString &key, QObject *object)
{
    if (key != u"Lcl::Announcement" || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
}

} // namespace

void announce(QWidget *window, const QString &text)
{
    if (!window || text.isEmpty())
        return;
    static const bool installed = [] {
        QAccessible::installFactory(announcementInterface);
        return true;
    }();
    Q_UNUSED(installed);
    window = window->window();
    auto *announcement = window->findChild<Announcement *>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcement)
        announcement = new Announcement(window);
    announcement->setAccessibleName(text);
    // Orca speaks a notification as it comes to show; Qt tells that of a window only when asked to.
    announcement->hide();
    announcement->show();
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace Lcl

#include "announce.moc"
