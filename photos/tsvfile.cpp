#include "tsvfile.h"

#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "lcl/files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

#include <sys/stat.h>

namespace Tsv {

namespace {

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

} // namespace

QByteArray formatRecords(const Format &format, const QList<QList<QByteArray>> &records)
{
    QByteArray out = format.header.toByteArray() + '\n';
    for (const QList<QByteArray> &fields : records) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += '\t';
            out += escaped(fields[i]);
        }
        out += '\n';
    }
    return out;
}

QByteArray Line::bytes(qsizetype field) const
{
    const QByteArrayView in = m_fields.at(field);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        const char next = i + 1 < in.size() ? in[i + 1] : '\0';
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
            throw Error(QStringLiteral("barre oblique inverse non suivie de \\, t, n ou r"));
        }
        ++i;
    }
    return out;
}

QString Line::text(qsizetype field) const
{
    // A field may begin with U+FEFF like any character: it is text, not a byte-order mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes(field));
    if (decoder.hasError())
        throw Error(QStringLiteral("texte qui n'est pas de l'UTF-8"));
    return text;
}

void Reader::feed(QByteArrayView chunk)
{
    while (!chunk.isEmpty() && !m_stopped) {
        const qsizetype end = chunk.indexOf('\n');
        const QByteArrayView part = end < 0 ? chunk : chunk.first(end);
        if (!m_lineTooLong) {
            if (m_line.size() + part.size() > m_format.maxLineBytes) {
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

void Reader::finish()
{
    if (m_stopped) {
        // said whatever the number of problems before it
    } else if (!m_line.isEmpty() || m_lineTooLong) {
        endLine();
    } else if (m_number == 0) {
        m_number = 1;
        problem(QStringLiteral("le fichier est vide, l'en-tête manque"));
    }
    if (m_problemCount > ProblemsKept)
        m_problems.append(QStringLiteral("%1 autres lignes ignorées").arg(m_problemCount - ProblemsKept));
}

void Reader::dropCutLine()
{
    if (m_stopped || (m_line.isEmpty() && !m_lineTooLong))
        return;
    // Its end is past the bytes read: what is held is part of a record, not a record.
    ++m_number;
    problem(
        QStringLiteral("coupée par la limite de %1 Mio ; ligne ignorée").arg(m_format.maxFileBytes() / (1024 * 1024)));
    m_line.clear();
    m_lineTooLong = false;
}

void Reader::endLine()
{
    ++m_number;
    if (m_lineTooLong)
        problem(QStringLiteral("plus de %1 octets ; ligne ignorée").arg(m_format.maxLineBytes));
    else
        takeLine(m_line);
    m_line.clear();
    m_lineTooLong = false;
}

void Reader::problem(const QString &reason)
{
    if (++m_problemCount <= ProblemsKept)
        m_problems.append(lineError(m_number, reason));
}

void Reader::takeLine(QByteArrayView line)
{
    if (line.endsWith('\r')) // written by an editor that ends lines with CR LF
        line.chop(1);
    const qsizetype fields = line.count('\t') + 1;
    const qsizetype expected = m_format.fieldCount();
    if (m_number == 1) {
        // As spreadsheets and Notepad save text: a byte-order mark before the header.
        if (line == m_format.header || line == "\xEF\xBB\xBF" + m_format.header.toByteArray())
            return;
        problem(QStringLiteral("l'en-tête « %1 » manque")
                    .arg(QString::fromUtf8(m_format.header.toByteArray()).replace(u'\t', u' ')));
        if (fields != expected)
            return; // not a record either
    }
    if (line.isEmpty())
        return;
    if (m_records >= m_format.maxRecords) {
        m_problems.append(lineError(m_number, QStringLiteral("plus de %1 %2 ; la suite du fichier est ignorée")
                                                  .arg(m_format.maxRecords)
                                                  .arg(m_format.recordsName)));
        m_stopped = true;
        return;
    }
    if (fields != expected) {
        problem(QStringLiteral("%1 champs séparés par des tabulations au lieu de %2 ; ligne ignorée")
                    .arg(fields)
                    .arg(expected));
        return;
    }
    try {
        take(Line(line.toByteArray().split('\t')));
        ++m_records;
    } catch (const Error &e) {
        problem(e.message() + QStringLiteral(" ; ligne ignorée"));
    }
}

void Reader::readFile(const QString &path)
{
    // A missing file, or a link to none; a loop of links is named as any unreadable file.
    if (struct stat status; ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT)
        return;
    // Read from the window: a named pipe in its place must not hold it.
    QString reason;
    Lcl::OpenFile opened = Lcl::openRegularFile(path, &reason);
    if (!opened.isOpen())
        throw Error(fileErrorMessage(m_format.fileName, path, reason));
    // Only the bytes the file declares: a pseudo-file of /proc declares none, and reading /proc/kmsg
    // would wait for the kernel's next message.
    struct stat status;
    if (::fstat(opened.descriptor(), &status) != 0)
        throw Error(fileErrorMessage(m_format.fileName, path, Lcl::systemErrorReason(errno)));
    const qint64 declared = status.st_size;
    QFile file;
    if (!file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw Error(fileErrorMessage(m_format.fileName, path, file.errorString()));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    const bool cut = declared > m_format.maxFileBytes();
    const qint64 wanted = qMin(declared, m_format.maxFileBytes());
    while (!isStopped() && total < wanted) {
        const qint64 got = file.read(chunk.data(), qMin<qint64>(chunk.size(), wanted - total));
        if (got < 0)
            throw Error(fileErrorMessage(m_format.fileName, path, file.errorString()));
        if (got == 0)
            break;
        total += got;
        feed(QByteArrayView(chunk.constData(), got));
    }
    if (cut && !isStopped())
        dropCutLine();
    finish();
    if (cut && !isStopped())
        m_problems.append(QStringLiteral("plus de %1 Mio ; la suite du fichier est ignorée")
                              .arg(m_format.maxFileBytes() / (1024 * 1024)));
    for (QString &problem : m_problems)
        problem = fileErrorMessage(m_format.fileName, path, problem);
}

void writeFile(const QString &what, const QString &path, const QByteArray &bytes)
{
    // From the quiz folder down: pics/ and the file itself are ours to write, never a link's target.
    const QString folder = QFileInfo(QFileInfo(path).path()).path();
    Lcl::writeAside(what, folder, path, bytes);
}

} // namespace Tsv
