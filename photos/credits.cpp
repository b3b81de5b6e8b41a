#include "credits.h"

#include "lcl/error.h"
#include "lcl/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr qsizetype FieldCount = 6;
constexpr char Header[] = "nom\twikidata\tpage_fichier\tauteur\tlicence\turl_licence";

QByteArray escaped(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString lineError(qsizetype line, const QString &reason)
{
    return QStringLiteral("ligne %1 : %2").arg(line).arg(reason);
}

QByteArray unescaped(QByteArrayView field, qsizetype line)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        const char next = i + 1 < field.size() ? field[i + 1] : '\0';
        switch (next) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            throw Error(lineError(line, QStringLiteral("barre oblique inverse non suivie de \\, t, n ou r")));
        }
        ++i;
    }
    return out;
}

QString utf8Field(const QByteArray &bytes, qsizetype line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw Error(lineError(line, QStringLiteral("texte qui n'est pas de l'UTF-8")));
    return text;
}

} // namespace

QString creditsPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("pics/credits.tsv"));
}

QByteArray formatCredits(const PhotoCredits &credits)
{
    QByteArray out = QByteArray(Header) + '\n';
    for (const PhotoCredit &credit : credits) {
        const QList<QByteArray> fields{credit.name,
                                       credit.wikidataId.toUtf8(),
                                       credit.filePage.toUtf8(),
                                       credit.author.toUtf8(),
                                       credit.licence.toUtf8(),
                                       credit.licenceUrl.toUtf8()};
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += '\t';
            out += escaped(fields[i]);
        }
        out += '\n';
    }
    return out;
}

PhotoCredits parseCredits(QByteArrayView bytes)
{
    PhotoCredits credits;
    qsizetype number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        ++number;
        if (line.endsWith('\r')) // written by an editor that ends lines with CR LF
            line.chop(1);
        if (number == 1) {
            if (line != QByteArrayView(Header))
                throw Error(lineError(
                    1,
                    QStringLiteral("l'en-tête « %1 » manque").arg(QString::fromLatin1(Header).replace(u'\t', u' '))));
            continue;
        }
        if (line.isEmpty())
            continue;
        const QList<QByteArray> raw = line.toByteArray().split('\t');
        if (raw.size() != FieldCount)
            throw Error(lineError(
                number,
                QStringLiteral("%1 champs séparés par des tabulations au lieu de %2").arg(raw.size()).arg(FieldCount)));
        PhotoCredit credit;
        credit.name = unescaped(raw[0], number);
        if (credit.name.isEmpty())
            throw Error(lineError(number, QStringLiteral("le nom du château est vide")));
        credit.wikidataId = utf8Field(unescaped(raw[1], number), number);
        credit.filePage = utf8Field(unescaped(raw[2], number), number);
        credit.author = utf8Field(unescaped(raw[3], number), number);
        credit.licence = utf8Field(unescaped(raw[4], number), number);
        credit.licenceUrl = utf8Field(unescaped(raw[5], number), number);
        credits.append(credit);
    }
    if (number == 0)
        throw Error(lineError(1, QStringLiteral("le fichier est vide, l'en-tête manque")));
    return credits;
}

PhotoCredits readCreditsFile(const QString &path)
{
    const QString what = QStringLiteral("Fichier des crédits");
    if (!QFileInfo::exists(path))
        return {};
    // Read from the help menu: a named pipe in its place must not hold the window.
    QString reason;
    Lcl::OpenFile opened = Lcl::openRegularFile(path, &reason);
    if (!opened.isOpen())
        throw Error(fileErrorMessage(what, path, reason));
    QFile file;
    if (!file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw Error(fileErrorMessage(what, path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(fileErrorMessage(what, path, file.errorString()));
    try {
        return parseCredits(bytes);
    } catch (const Error &e) {
        throw Error(fileErrorMessage(what, path, e.message()));
    }
}

void writeCreditsFile(const QString &path, const PhotoCredits &credits)
{
    QSaveFile file(path);
    const QByteArray bytes = formatCredits(credits);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(
            fileErrorMessage(QStringLiteral("Impossible d'écrire le fichier des crédits"), path, file.errorString()));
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
