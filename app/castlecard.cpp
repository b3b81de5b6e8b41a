#include "castlecard.h"

#include "lcl/error.h"
#include "photos/cards.h"
#include "photos/credits.h"
#include "picture/picture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The photo's room on the card: the quiz's frame, shrunk to leave the map its room.
constexpr QSize PhotoFrame{320, 240};
// The frame photos are made for: the loader decodes what it shows of them, which is all of such a photo.
constexpr QSize QuizFrame{400, 300};

const QString IntroductionLicence = QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0/deed.fr");

QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *linkLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    // Tab reaches each link, Enter opens it.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

} // namespace

QString linkHtml(const QString &address, const QString &text)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return text.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

CastleCardView::CastleCardView(Style style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setObjectName(QStringLiteral("fcCard"));
    imPhoto = plainLabel(this, "imPhoto");
    imPhoto->setWordWrap(true);
    imPhoto->setAlignment(Qt::AlignCenter);
    imPhoto->setFixedSize(PhotoFrame);
    stName = plainLabel(this, "stName");
    QFont bold = stName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    stName->setFont(bold);
    stDescription = plainLabel(this, "stDescription");
    stIntroduction = plainLabel(this, "stIntroduction");
    stIntroductionCredit = linkLabel(this, "stIntroductionCredit");
    stPhotoCredit = linkLabel(this, "stPhotoCredit");
    stArticle = linkLabel(this, "stArticle");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imPhoto, 0, Qt::AlignHCenter);
    layout->addWidget(stPhotoCredit);
    layout->addWidget(stName);
    layout->addWidget(stDescription);
    layout->addWidget(stIntroduction);
    layout->addWidget(stIntroductionCredit);
    layout->addWidget(stArticle);
    layout->addStretch();
    imPhoto->setVisible(m_style == Style::Full);
    clear();
}

void CastleCardView::clear()
{
    m_castle.clear();
    m_photo.clear();
    for (QLabel *label : {imPhoto, stName, stIntroduction, stIntroductionCredit, stPhotoCredit, stArticle})
        label->clear();
    imPhoto->setPixmap({});
    stDescription->setText(m_style == Style::Full ? QStringLiteral("Choisissez un château dans la liste ou sur la "
                                                                   "carte pour voir sa fiche.")
                                                  : QStringLiteral("Choisissez une question pour voir la fiche de "
                                                                   "son château."));
    showFilled();
}

void CastleCardView::showFilled()
{
    // An empty label would still take a Tab.
    const bool full = m_style == Style::Full;
    stIntroduction->setVisible(full && !stIntroduction->text().isEmpty());
    stIntroductionCredit->setVisible(full && !stIntroductionCredit->text().isEmpty());
    stPhotoCredit->setVisible(full && !stPhotoCredit->text().isEmpty());
    stArticle->setVisible(!stArticle->text().isEmpty());
}

void CastleCardView::showCastle(const QByteArray &name, const CastleCard *card, const PhotoCredit *credit,
                                const QString &photo)
{
    clear();
    m_castle = name;
    m_photo = photo;
    stName->setText(QString::fromUtf8(name));
    const bool described = card && !card->description.isEmpty();
    stDescription->setText(described ? card->description
                                     : QStringLiteral("Pas de description connue pour ce château."));
    const bool full = m_style == Style::Full;
    if (full && card && !card->introduction.isEmpty()) {
        stIntroduction->setText(card->introduction);
        stIntroductionCredit->setText(QStringLiteral("Extrait de %1, %2")
                                          .arg(linkHtml(card->article, QStringLiteral("Wikipédia")),
                                               linkHtml(IntroductionLicence, QStringLiteral("CC BY-SA 4.0"))));
    }
    if (full && credit) {
        const QString author = credit->author.isEmpty() ? QStringLiteral("auteur inconnu") : credit->author;
        stPhotoCredit->setText(QStringLiteral("%1 : %2, %3")
                                   .arg(linkHtml(credit->filePage, QStringLiteral("Photo")), author.toHtmlEscaped(),
                                        linkHtml(credit->licenceUrl, credit->licence)));
    }
    if (card && !card->article.isEmpty())
        stArticle->setText(linkHtml(card->article, QStringLiteral("Lire l'article sur Wikipédia")));
    showFilled();
    if (full)
        showPhoto();
}

void CastleCardView::showPhoto()
{
    if (m_photo.isEmpty() || !QFileInfo::exists(m_photo)) {
        imPhoto->setText(QStringLiteral("Pas de photo"));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    try {
        // A single photo of the quiz's frame decodes in a few milliseconds; the loader opens regular files
        // only, and within its bounds.
        const Picture picture = loadPhoto(m_photo, QuizFrame, ratio);
        QImage image = picture.image.scaled(PhotoFrame * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
        imPhoto->setPixmap(QPixmap::fromImage(image));
    } catch (const Error &e) {
        imPhoto->setText(e.message());
    }
}
