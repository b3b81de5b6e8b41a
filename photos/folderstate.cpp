#include "folderstate.h"

#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "console.h"
#include "credits.h"
#include "lcl/error.h"
#include "picture/demophoto.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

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
    PhotoCredits credits;
    try {
        credits = readCreditsFile(creditsPath(folder), &state.creditProblems);
    } catch (const Error &e) {
        state.creditProblems.append(e.message());
    }
    QHash<QByteArray, qsizetype> creditOf;
    for (qsizetype i = 0; i < credits.size(); ++i)
        creditOf.insert(credits[i].name, i);

    const std::pair<RegionId, const TCastles *> lists[] = {
        {RegionId::Luxembourg, &lu}, {RegionId::Benelux, &bnl}, {RegionId::France1, &f1}, {RegionId::France2, &f2}};
    QHash<QByteArray, qsizetype> row; // name → its place in `castles`
    const auto add = [&](const TCastle &castle) {
        if (castle.Name.isEmpty() || row.contains(castle.Name))
            return;
        row.insert(castle.Name, state.castles.size());
        CastlePhoto photo;
        photo.name = castle.Name;
        const QString path = photoPath(folder, castle.Name);
        if (!QFileInfo::exists(path)) {
            photo.origin = PhotoOrigin::Missing;
        } else if (isDemoPhoto(path)) {
            photo.origin = PhotoOrigin::Demo;
        } else if (const auto credit = creditOf.constFind(castle.Name); credit != creditOf.cend()) {
            photo.origin = PhotoOrigin::Credited;
            photo.author = credits[*credit].author;
            photo.licence = credits[*credit].licence;
        } else {
            photo.origin = PhotoOrigin::Own;
        }
        state.castles.append(photo);
    };
    for (const TCastle &castle : std::as_const(all))
        add(castle);
    for (const auto &[id, list] : lists)
        for (const TCastle &castle : *list)
            add(castle);
    for (const auto &[id, list] : lists)
        for (const TCastle &castle : *list) {
            if (castle.Name.isEmpty())
                continue;
            QString &regions = state.castles[row.value(castle.Name)].regions;
            const QString key = QString::fromUtf8(region(id).key);
            if (!regions.split(QStringLiteral(", ")).contains(key))
                regions += (regions.isEmpty() ? QString() : QStringLiteral(", ")) + key;
        }
    for (CastlePhoto &castle : state.castles)
        if (castle.regions.isEmpty())
            castle.regions = QString::fromUtf8(region(RegionId::All).key);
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
    const QString castles = counted(state.castles.size(), "château", "châteaux");
    if (parts.isEmpty())
        return castles + u'.';
    return castles + QStringLiteral(" : ") + parts.join(QStringLiteral(", ")) + u'.';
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
