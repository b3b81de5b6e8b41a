#include "folderstate.h"

#include "cards.h"
#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "console.h"
#include "credits.h"
#include "lcl/error.h"
#include "names.h"
#include "picture/demophoto.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <utility>

#include <algorithm>

namespace {

// Each credited castle's credit; what cannot be read goes to `problems`.
QHash<QByteArray, PhotoCredit> creditsByName(const QString &folder, QStringList &problems)
{
    QHash<QByteArray, PhotoCredit> creditOf;
    try {
        for (const PhotoCredit &credit : readCreditsFile(creditsPath(folder), &problems))
            creditOf.insert(credit.name, credit);
    } catch (const Error &e) {
        problems.append(e.message());
    }
    return creditOf;
}

// Whether the card of each castle that has one knows its place; what cannot be read goes to `problems`.
QHash<QByteArray, bool> placesKnown(const QString &folder, QStringList &problems)
{
    QHash<QByteArray, bool> placeKnown;
    try {
        for (const CastleCard &card : readCardsFile(cardsPath(folder), &problems))
            placeKnown.insert(card.name, card.place.has_value());
    } catch (const Error &e) {
        problems.append(e.message());
    }
    return placeKnown;
}

// A folder played where the program is installed cannot take a photo.
bool canTakePhotos(const QString &folder)
{
    const QFileInfo pics(QDir(folder).filePath(QStringLiteral("pics")));
    return (pics.exists() ? pics : QFileInfo(folder)).isWritable();
}

// The lists each name is asked in, in the menu's order.
QHash<QByteArray, QStringList> regionsByName(const TCastles &lu, const TCastles &bnl, const TCastles &f1,
                                             const TCastles &f2)
{
    QHash<QByteArray, QStringList> regionsOf;
    for (const auto &[id, list] : {std::pair{RegionId::Luxembourg, &lu}, std::pair{RegionId::Benelux, &bnl},
                                   std::pair{RegionId::France1, &f1}, std::pair{RegionId::France2, &f2}})
        for (const TCastle &castle : std::as_const(*list)) {
            QStringList &regions = regionsOf[castle.Name];
            if (const QString key = QString::fromUtf8(region(id).key); !regions.contains(key))
                regions.append(key);
        }
    return regionsOf;
}

// Where the photo at `path` comes from, with its credit when it has one.
void setOrigin(CastlePhoto &photo, const QString &path, const QHash<QByteArray, PhotoCredit> &creditOf)
{
    if (!QFileInfo::exists(path)) {
        photo.origin = PhotoOrigin::Missing;
    } else if (isDemoPhoto(path)) {
        photo.origin = PhotoOrigin::Demo;
    } else if (const auto credit = creditOf.constFind(photo.name); credit != creditOf.cend()) {
        photo.origin = PhotoOrigin::Credited;
        photo.author = credit->author;
        photo.licence = credit->licence;
    } else {
        photo.origin = PhotoOrigin::Own;
    }
}

} // namespace

qsizetype FolderState::count(PhotoOrigin origin) const
{
    return std::count_if(castles.cbegin(), castles.cend(),
                         [origin](const CastlePhoto &castle) { return castle.origin == origin; });
}

FolderState readFolderState(const QString &folder)
{
    FolderState state;
    state.folder = QDir(folder).absolutePath();
    TCastles lu, bnl, f1, f2, all;
    try {
        readCastlesFile(QDir(folder).filePath(QStringLiteral("castles.txt")), lu, bnl, f1, f2, all);
    } catch (const Error &e) {
        state.catalogueError = e.message();
        return state;
    }
    const QHash<QByteArray, PhotoCredit> creditOf = creditsByName(folder, state.creditProblems);
    const QHash<QByteArray, bool> placeKnown = placesKnown(folder, state.cardProblems);
    state.writable = canTakePhotos(folder);
    const QHash<QByteArray, QStringList> regionsOf = regionsByName(lu, bnl, f1, f2);
    for (const QByteArray &name : catalogueNames({all, lu, bnl, f1, f2})) {
        CastlePhoto photo;
        photo.name = name;
        if (const auto card = placeKnown.constFind(name); card != placeKnown.cend()) {
            photo.hasCard = true;
            photo.placed = *card;
        }
        photo.regions = regionsOf.value(name, {QString::fromUtf8(region(RegionId::All).key)}).join(u", ");
        setOrigin(photo, photoPath(folder, name), creditOf);
        state.castles.append(photo);
    }
    return state;
}

QString folderSummary(const FolderState &state)
{
    if (!state.catalogueError.isEmpty())
        return state.catalogueError;
    QStringList parts;
    if (const qsizetype n = state.count(PhotoOrigin::Credited))
        parts << counted(n, "photo réelle créditée", "photos réelles créditées");
    if (const qsizetype n = state.count(PhotoOrigin::Demo))
        parts << counted(n, "photo de démonstration", "photos de démonstration");
    if (const qsizetype n = state.count(PhotoOrigin::Own))
        parts << counted(n, "photo à vous", "photos à vous");
    if (const qsizetype n = state.count(PhotoOrigin::Missing))
        parts << counted(n, "château sans photo", "châteaux sans photo");
    QString summary = counted(state.castles.size(), "château", "châteaux");
    summary += parts.isEmpty() ? QStringLiteral(".") : QStringLiteral(" : ") + parts.join(QStringLiteral(", ")) + u'.';
    for (const QString &problem : state.creditProblems + state.cardProblems)
        summary += u'\n' + problem;
    if (!state.writable)
        summary += QStringLiteral("\nCe dossier est en lecture seule : aucune photo ne peut y être écrite. Le lanceur "
                                  "de Tourelix joue votre propre dossier (tourelix --player-folder).");
    return summary;
}

QString originText(PhotoOrigin origin)
{
    switch (origin) {
    case PhotoOrigin::Credited:
        return QStringLiteral("réelle, créditée");
    case PhotoOrigin::Demo:
        return QStringLiteral("démonstration");
    case PhotoOrigin::Own:
        return QStringLiteral("à vous");
    case PhotoOrigin::Missing:
        break;
    }
    return QStringLiteral("aucune");
}

QString cardText(const CastlePhoto &castle)
{
    if (castle.placed)
        return QStringLiteral("lieu connu");
    return castle.hasCard ? QStringLiteral("sans lieu") : QStringLiteral("—");
}
