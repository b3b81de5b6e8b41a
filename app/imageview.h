#pragma once

#include "picture/picture.h"

#include <QWidget>

// An image control that shows a picture at its natural size, centred and clipped, never scaled.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);

    // Loads a photo for the screen the control is on (see loadPhoto); on failure throws and keeps the
    // previous picture.
    void loadFromFile(const QString &path);
    // A photo loadPhoto gave for `path` at `ratio`: loaded again when the control's ratio changes.
    void setPhoto(Picture picture, const QString &path, qreal ratio);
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
    void reloadForRatio();

    Picture m_picture;
    QString m_path; // the photo's path when it came from one
    qreal m_ratio = 1;
    bool m_reloadPending = false;
    QString m_notice;
};
