#pragma once

#include "photos/cards.h"

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
struct PhotoCredit;

// What the program knows of one castle, as the map window and the review show it: in full, its photo, name,
// description, the introduction of its article with the article's credit, the photo's credit and the link
// to the article; compact, the name, description and link alone. Every text from the files is shown as
// plain text; the links are reachable by keyboard.
class CastleCardView : public QWidget
{
    Q_OBJECT

public:
    enum class Style { Full, Compact };
    explicit CastleCardView(Style style, QWidget *parent = nullptr);

    // The castle `name`; `card` and `credit` may be null (none known), `photo` is the photo's path (empty
    // for none), loaded through the bounded loader: one that cannot be read is named in its place.
    void showCastle(const QByteArray &name, const CastleCard *card, const PhotoCredit *credit, const QString &photo);
    // Nothing chosen: the line that asks to choose a castle.
    void clear();

    QByteArray castle() const { return m_castle; }

    QLabel *imPhoto, *stName, *stDescription, *stIntroduction, *stIntroductionCredit, *stPhotoCredit, *stArticle;

private:
    void showPhoto();
    void showFilled();

    Style m_style;
    QByteArray m_castle;
    QString m_photo;
};

// A label named `name` for a text from a file or a server: plain text, wrapped, selectable.
QLabel *plainLabel(QWidget *parent, const char *name);

// The room of a castle's photo beside a map: the quiz's frame, shrunk to leave the map its room.
inline constexpr QSize CardPhotoFrame{320, 240};
// The castle's photo at `path` fitted into CardPhotoFrame for `ratio`, through the bounded loader (regular
// files only); throws Error when it cannot be read.
QPixmap cardPhoto(const QString &path, qreal ratio);

// A castle's description as its card shows it, and a screen reader says it after its name: that none is known
// when `card` is null or has none.
QString castleDescription(const CastleCard *card);

// The folder's cards as the map window and the review show them; what could not be read of them, the whole
// file included, is added to `problems`.
CastleCards readFolderCards(const QString &folder, QStringList &problems);
// `problems` in one line however many: the first, then how many more, all of them in the tool tip. Hidden
// when there is none.
void showProblemLine(QLabel *line, const QStringList &problems);
