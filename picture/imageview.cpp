#include "imageview.h"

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
    setPicture(loadPicture(path, size()));
}

void ImageView::setPicture(Picture picture)
{
    m_picture = std::move(picture);
    m_notice.clear();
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
