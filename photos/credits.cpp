#include "credits.h"

#include "lcl/error.h"

#include <QDir>

namespace {

const Tsv::Format &creditsFormat()
{
    static const Tsv::Format format{"nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence",
                                    QStringLiteral("crédits"), QStringLiteral("Fichier des crédits"), MaxCredits,
                                    MaxCreditLineBytes};
    return format;
}

} // namespace

QString creditsPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("pics/credits.tsv"));
}

QByteArray formatCredits(const PhotoCredits &credits)
{
    QList<QList<QByteArray>> records;
    records.reserve(credits.size());
    for (const PhotoCredit &credit : credits)
        records.append({credit.name, credit.wikidataId.toUtf8(), credit.filePage.toUtf8(), credit.author.toUtf8(),
                        credit.licence.toUtf8(), credit.licenceUrl.toUtf8()});
    return Tsv::formatRecords(creditsFormat(), records);
}

CreditsParser::CreditsParser() : Tsv::Reader(creditsFormat()) {}

void CreditsParser::take(const Tsv::Line &line)
{
    PhotoCredit credit;
    credit.name = line.bytes(0);
    if (credit.name.isEmpty())
        throw Error(QStringLiteral("le nom du château est vide"));
    credit.wikidataId = line.text(1);
    credit.filePage = line.text(2);
    credit.author = line.text(3);
    credit.licence = line.text(4);
    credit.licenceUrl = line.text(5);
    m_records.append(credit);
}

PhotoCredits parseCredits(QByteArrayView bytes, QStringList *problems)
{
    return Tsv::parse<CreditsParser>(bytes, problems);
}

PhotoCredits readCreditsFile(const QString &path, QStringList *problems)
{
    return Tsv::read<CreditsParser>(path, problems);
}

void writeCreditsFile(const QString &path, const PhotoCredits &credits)
{
    Tsv::writeFile(QStringLiteral("Impossible d'écrire le fichier des crédits"), path, formatCredits(credits));
}

void setCredit(PhotoCredits &credits, const PhotoCredit &credit)
{
    for (PhotoCredit &existing : credits) {
        if (existing.name == credit.name) {
            existing = credit;
            return;
        }
    }
    credits.append(credit);
}

const PhotoCredit *findCredit(const PhotoCredits &credits, QByteArrayView name)
{
    const PhotoCredit *found = nullptr;
    for (const PhotoCredit &credit : credits)
        if (credit.name == name)
            found = &credit;
    return found;
}

void forgetCredits(const QString &folder, const QSet<QByteArray> &names)
{
    const QString path = creditsPath(folder);
    QStringList problems;
    PhotoCredits credits = readCreditsFile(path, &problems);
    const qsizetype removed =
        credits.removeIf([&names](const PhotoCredit &credit) { return names.contains(credit.name); });
    if (removed == 0)
        return;
    if (!problems.isEmpty())
        // Each problem names the file already.
        throw Error(QStringLiteral("Crédits des photos remplacées laissés en place, le fichier ayant des lignes "
                                   "illisibles : %1")
                        .arg(problems.first()));
    writeCreditsFile(path, credits);
}
