#include "castlecard.h"

#include "lcl/error.h"
#include "lcl/weblink.h"
#include "lcl/widgets/announce.h"
#include "photos/cards.h"
#include "photos/credits.h"
#include "picture/picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The frame photos are made for: the loader decodes what it shows of them, which is all of such a photo.
constexpr QSize QuizFrame{400, 300};

const QString IntroductionLicence = QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0/deed.fr");

// A label whose text holds links: a screen reader announces it as a link, by its text without markup.
// Tab and Shift+Tab stop once on each link, entering from either side; QLabel's own stepping adds a stop on the
// label itself and keeps Shift+Tab on its last link.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        const QList<Range> links = linkRanges();
        if (links.isEmpty())
            return;
        if (event->reason() == Qt::TabFocusReason)
            selectLink(links.first());
        else if (event->reason() == Qt::BacktabFocusReason)
            selectLink(links.last());
        else
            return;
        // The label's name says all its links: which one Return opens is said apart.
        if (links.size() > 1)
            announceLink();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Space opens the link as Return does, as it presses a button.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && hasSelectedText()) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QLabel::keyPressEvent(&enter);
            event->setAccepted(enter.isAccepted());
            return;
        }
        QLabel::keyPressEvent(event);
    }

    bool focusNextPrevChild(bool next) override
    {
        const QList<Range> links = linkRanges();
        const int start = selectionStart();
        const auto chosen =
            !hasFocus() || start < 0 ? -1 : std::find_if(links.begin(), links.end(), [&](const Range &link) {
                                                return link.start == start && link.length == selectedText().size();
                                            }) - links.begin();
        const auto target = chosen < 0 || chosen == links.size() ? -1 : chosen + (next ? 1 : -1);
        if (target < 0 || target >= links.size())
            return QWidget::focusNextPrevChild(next);
        selectLink(links.at(target));
        // No focus moved that a screen reader would follow.
        announceLink();
        return true;
    }

private:
    struct Range
    {
        int start = 0;
        int length = 0;
        QString href;
        int end() const { return start + length; }
    };

    // Where each link stands in the label's text, as its selection counts.
    QList<Range> linkRanges() const
    {
        QTextDocument document;
        document.setHtml(text());
        QList<Range> links;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment piece = fragment.fragment();
                if (!piece.charFormat().isAnchor())
                    continue;
                const QString href = piece.charFormat().anchorHref();
                if (!links.isEmpty() && links.last().end() == piece.position() && links.last().href == href)
                    links.last().length += piece.length(); // one link in several formats
                else
                    links.append({piece.position(), piece.length(), href});
            }
        }
        return links;
    }

    void selectLink(const Range &link) { setSelection(link.start, link.length); }
    void announceLink() { Lcl::announce(this, QStringLiteral("%1, lien").arg(selectedText())); }
};

class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        QTextDocument document;
        document.setHtml(static_cast<QLabel *>(widget())->text());
        return document.toPlainText();
    }
};

QAccessibleInterface *linkInterface(const QString &key, QObject *object)
{
    if (key != u"LinkLabel" || !object || !object->isWidgetType())
        return nullptr;
    return new LinkAccessible(static_cast<QLabel *>(object));
}

QLabel *linkLabel(QWidget *parent, const char *name)
{
    static const bool installed = [] {
        QAccessible::installFactory(linkInterface);
        return true;
    }();
    Q_UNUSED(installed);
    auto *label = new LinkLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    // Tab reaches each link, Return or Space opens it.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

} // namespace

QString castleDescription(const CastleCard *card)
{
    return card && !card->description.isEmpty() ? card->description
                                                : QStringLiteral("Pas de description connue pour ce château.");
}

CastleCardView::CastleCardView(Style style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setObjectName(QStringLiteral("fcCard"));
    imPhoto = plainLabel(this, "imPhoto");
    imPhoto->setWordWrap(true);
    imPhoto->setAlignment(Qt::AlignCenter);
    imPhoto->setFixedSize(CardPhotoFrame);
    stName = plainLabel(this, "stName");
    QFont bold = stName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    stName->setFont(bold);
    stDescription = plainLabel(this, "stDescription");
    stIntroduction = plainLabel(this, "stIntroduction");
    // Read on demand: Tab stops there, and the screen reader reads it.
    stIntroduction->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stIntroduction->setFocusPolicy(Qt::StrongFocus);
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
    imPhoto->setAccessibleName(QStringLiteral("Photo : aucun château choisi"));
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
    stDescription->setText(castleDescription(card));
    const bool full = m_style == Style::Full;
    if (full && card && !card->introduction.isEmpty()) {
        stIntroduction->setText(card->introduction);
        stIntroductionCredit->setText(QStringLiteral("Extrait de %1, %2")
                                          .arg(Lcl::linkHtml(card->article, QStringLiteral("Wikipédia")),
                                               Lcl::linkHtml(IntroductionLicence, QStringLiteral("CC BY-SA 4.0"))));
    }
    if (full && credit) {
        const QString author = credit->author.isEmpty() ? QStringLiteral("auteur inconnu") : credit->author;
        stPhotoCredit->setText(QStringLiteral("%1 : %2, %3")
                                   .arg(Lcl::linkHtml(credit->filePage, QStringLiteral("Photo")),
                                        author.toHtmlEscaped(), Lcl::linkHtml(credit->licenceUrl, credit->licence)));
    }
    if (card && !card->article.isEmpty())
        stArticle->setText(Lcl::linkHtml(card->article, QStringLiteral("Lire l'article sur Wikipédia")));
    showFilled();
    if (full)
        showPhoto();
}

void CastleCardView::showPhoto()
{
    // A card is no question: its photo is named after its castle.
    const QString photoName = QStringLiteral("Photo de %1").arg(QString::fromUtf8(m_castle));
    imPhoto->setAccessibleName(photoName);
    if (m_photo.isEmpty() || !QFileInfo::exists(m_photo)) {
        imPhoto->setText(QStringLiteral("Pas de photo"));
        imPhoto->setAccessibleName(QStringLiteral("%1 : pas de photo").arg(photoName));
        return;
    }
    try {
        imPhoto->setPixmap(cardPhoto(m_photo, devicePixelRatioF()));
    } catch (const Error &e) {
        imPhoto->setText(e.message());
        imPhoto->setAccessibleName(QStringLiteral("%1 : %2").arg(photoName, e.message()));
    }
}

QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPixmap cardPhoto(const QString &path, qreal ratio)
{
    // A single photo of the quiz's frame decodes in a few milliseconds; the loader opens regular files only,
    // and within its bounds.
    const Picture picture = loadPhoto(path, QuizFrame, ratio);
    QImage image = picture.image.scaled(CardPhotoFrame * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

CastleCards readFolderCards(const QString &folder, QStringList &problems)
{
    try {
        return readCardsFile(cardsPath(folder), &problems);
    } catch (const Error &e) {
        problems.append(e.message());
    }
    return {};
}

void showProblemLine(QLabel *line, const QStringList &problems)
{
    line->setTextFormat(Qt::PlainText);
    if (problems.isEmpty()) {
        line->clear();
        line->setToolTip({});
    } else {
        QString text = problems.first();
        if (problems.size() > 1)
            text += QStringLiteral(" (et %1 autre%2 problème%2)")
                        .arg(problems.size() - 1)
                        .arg(problems.size() > 2 ? QStringLiteral("s") : QString());
        line->setText(text);
        // A tool tip reads markup: the paths and names in the problems must not be taken for it.
        line->setToolTip(Qt::convertFromPlainText(problems.join(u'\n')));
    }
    line->setVisible(!problems.isEmpty());
}

#include "castlecard.moc"
