#include "imageview.h"

#include "lcl/error.h"
#include "lcl/widgets/dialogs.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// Assistive tools see the control as a picture rather than as an empty container.
QAccessibleInterface *accessibleImageView(const QString &className, QObject *object)
{
    if (className != QLatin1String("ImageView") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic); // Qt's cache owns it
}

} // namespace

ImageView::ImageView(QWidget *parent) : QWidget(parent)
{
    QAccessible::installFactory(accessibleImageView); // once: Qt ignores a factory it already has
}

void ImageView::loadFromFile(const QString &path)
{
    const qreal ratio = devicePixelRatioF();
    setPhoto(loadPhoto(path, size(), ratio), path, ratio);
}

void ImageView::setPhoto(Picture picture, const QString &path, qreal ratio)
{
    setPicture(std::move(picture));
    m_path = path;
    m_ratio = ratio;
}

void ImageView::setPicture(Picture picture)
{
    m_picture = std::move(picture);
    m_path.clear();
    m_notice.clear();
    update();
}

void ImageView::reloadForRatio()
{
    m_reloadPending = false;
    const qreal ratio = devicePixelRatioF();
    if (m_path.isEmpty() || ratio == m_ratio)
        return;
    try {
        m_picture = loadPhoto(m_path, size(), ratio);
    } catch (const Error &) {
        // The file changed since it was shown: the picture on screen stays, as it was.
    }
    m_ratio = ratio;
    update();
}

void ImageView::clear()
{
    setPicture({});
}

void ImageView::setNotice(const QString &text)
{
    m_notice = text;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    // A window moved to a screen of another ratio: the photo's other file suits it better. It is loaded
    // after this paint, which shows the current one meanwhile.
    if (!m_path.isEmpty() && devicePixelRatioF() != m_ratio && !m_reloadPending) {
        m_reloadPending = true;
        QMetaObject::invokeMethod(
            this, [this] { Lcl::runGuarded([this] { reloadForRatio(); }); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    if (!m_picture.image.isNull())
        painter.drawImage(m_picture.topLeft, m_picture.image);
    if (m_notice.isEmpty())
        return;
    QFont small = font();
    small.setPixelSize(13);
    painter.setFont(small);
    const QRect band = rect().adjusted(0, height() * 2 / 3, 0, 0);
    painter.fillRect(band, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
}
