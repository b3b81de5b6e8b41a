#include "imageview.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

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
