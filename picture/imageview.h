#pragma once

#include "picture.h"

#include <QWidget>

// An image control that shows a picture at its natural size, centred and clipped, never scaled.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);

    // Loads a picture file; on failure throws and keeps the previous picture.
    void loadFromFile(const QString &path);
    void setPicture(Picture picture);
    void clear();
    // A line of text over the bottom of the picture, until the next picture or clear().
    void setNotice(const QString &text);
    QString notice() const { return m_notice; }

    const Picture &picture() const { return m_picture; }
    bool isEmpty() const { return m_picture.image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    QString m_notice;
};
