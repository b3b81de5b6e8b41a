#include "credits.h"

#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "lcl/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

void CreditsParser::feed(QByteArrayView chunk)
{
    while (!chunk.isEmpty() && !m_stopped) {
        const qsizetype end = chunk.indexOf('\n');
        const QByteArrayView part = end < 0 ? chunk : chunk.first(end);
        if (!m_lineTooLong) {
            if (m_line.size() + part.size() > MaxCreditLineBytes) {
                m_lineTooLong = true;
                m_line.clear();
            } else {
                m_line += part;
            }
        }
        if (end < 0)
            return;
        endLine();
        chunk = chunk.sliced(end + 1);
    }
}

void CreditsParser::finish()
{
    if (m_stopped) {
        // said whatever the number of problems before it
    } else if (!m_line.isEmpty() || m_lineTooLong) {
        endLine();
    } else if (m_number == 0) {
        m_number = 1;
        problem(QStringLiteral("le fichier est vide, l'en-tête manque"));
    }
    if (m_problems > ProblemsKept)
        m_read.problems.append(QStringLiteral("%1 autres lignes ignorées").arg(m_problems - ProblemsKept));
}

void CreditsParser::endLine()
{
    ++m_number;
    if (m_lineTooLong)
        problem(QStringLiteral("plus de %1 octets ; ligne ignorée").arg(MaxCreditLineBytes));
    else
        takeLine(m_line);
    m_line.clear();
    m_lineTooLong = false;
}

void CreditsParser::problem(const QString &reason)
{
    if (++m_problems <= ProblemsKept)
        m_read.problems.append(lineError(m_number, reason));
}

void CreditsParser::takeLine(QByteArrayView line)
{
    if (line.endsWith('\r')) // written by an editor that ends lines with CR LF
        line.chop(1);
    const qsizetype fields = line.count('\t') + 1;
    if (m_number == 1) {
        if (line == QByteArrayView(Header))
            return;
        problem(QStringLiteral("l'en-tête « %1 » manque").arg(QString::fromLatin1(Header).replace(u'\t', u' ')));
        if (fields != FieldCount)
            return; // not a credit either
    }
    if (line.isEmpty())
        return;
    if (m_read.credits.size() >= MaxCredits) {
        m_read.problems.append(lineError(
            m_number, QStringLiteral("plus de %1 crédits ; la suite du fichier est ignorée").arg(MaxCredits)));
        m_stopped = true;
        return;
    }
    if (fields != FieldCount) {
        problem(QStringLiteral("%1 champs séparés par des tabulations au lieu de %2 ; ligne ignorée")
                    .arg(fields)
                    .arg(FieldCount));
        return;
    }
    const QList<QByteArray> raw = line.toByteArray().split('\t');
    try {
        PhotoCredit credit;
        credit.name = unescaped(raw[0], m_number);
        if (credit.name.isEmpty())
            throw Error(lineError(m_number, QStringLiteral("le nom du château est vide")));
        credit.wikidataId = utf8Field(unescaped(raw[1], m_number), m_number);
        credit.filePage = utf8Field(unescaped(raw[2], m_number), m_number);
        credit.author = utf8Field(unescaped(raw[3], m_number), m_number);
        credit.licence = utf8Field(unescaped(raw[4], m_number), m_number);
        credit.licenceUrl = utf8Field(unescaped(raw[5], m_number), m_number);
        m_read.credits.append(credit);
    } catch (const Error &e) {
        if (++m_problems <= ProblemsKept)
            m_read.problems.append(e.message() + QStringLiteral(" ; ligne ignorée"));
    }
}

PhotoCredits parseCredits(QByteArrayView bytes, QStringList *problems)
{
    CreditsParser parser;
    parser.feed(bytes);
    parser.finish();
    if (problems)
        *problems = parser.result().problems;
    return parser.result().credits;
}

PhotoCredits readCreditsFile(const QString &path, QStringList *problems)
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
    CreditsParser parser;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    bool cut = false;
    while (!parser.isStopped()) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            throw Error(fileErrorMessage(what, path, file.errorString()));
        if (got == 0)
            break;
        if (total + got > MaxCreditsFileBytes) {
            cut = true;
            break;
        }
        total += got;
        parser.feed(QByteArrayView(chunk.constData(), got));
    }
    parser.finish();
    if (problems) {
        *problems = parser.result().problems;
        if (cut)
            problems->append(QStringLiteral("plus de %1 Mio ; la suite du fichier est ignorée")
                                 .arg(MaxCreditsFileBytes / (1024 * 1024)));
        for (QString &problem : *problems)
            problem = fileErrorMessage(what, path, problem);
    }
    return parser.result().credits;
}

void writeCreditsFile(const QString &path, const PhotoCredits &credits)
{
    const QString what = QStringLiteral("Impossible d'écrire le fichier des crédits");
    // From the quiz folder down: pics/ and the file itself are ours to write, never a link's target.
    const QString folder = QFileInfo(QFileInfo(path).path()).path();
    Lcl::writeAside(what, folder, path, formatCredits(credits));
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
