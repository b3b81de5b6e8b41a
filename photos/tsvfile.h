#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The tab-separated files kept beside the photos (pics/credits.tsv, pics/fiches.tsv): UTF-8, a header
// line, then one record a line. A backslash, tab, line feed or carriage return inside a field is
// written \\, \t, \n or \r, so that every record stays on its line whatever its text.
namespace Tsv {

// What a kind of file looks like and what reading one may cost, whatever it holds.
struct Format
{
    QByteArrayView header;  // the first line, its field names separated by tabs
    QString recordsName;    // in French, plural: "crédits" in "plus de 652 crédits"
    QString fileName;       // in French, to name the file: "Fichier des crédits"
    qsizetype maxRecords;   // reading stops after this many
    qsizetype maxLineBytes; // a longer line is skipped without being kept

    qsizetype fieldCount() const { return header.count('\t') + 1; }
    // The bytes read of a file: its records and the header at their longest.
    qint64 maxFileBytes() const { return qint64(maxRecords + 1) * maxLineBytes; }
};

// The header, then each record's fields escaped and separated by tabs, each record on its line.
QByteArray formatRecords(const Format &format, const QList<QList<QByteArray>> &records);

// One record's line, its fields still escaped until asked for.
class Line
{
public:
    explicit Line(QList<QByteArray> fields) : m_fields(std::move(fields)) {}

    // The field's bytes. Throws Error with the reason (no line number) on a bad escape.
    QByteArray bytes(qsizetype field) const;
    // The field as UTF-8 text. Throws Error as bytes() does, or on bytes that are not UTF-8.
    QString text(qsizetype field) const;

private:
    QList<QByteArray> m_fields;
};

// Reads such text fed in chunks, in memory bounded by the format: the header is checked (a byte-order mark
// may come before it), a bad line is skipped and reported with its number, a line past maxLineBytes is
// skipped without being kept, and reading stops after maxRecords records. What a record gives is the
// subclass's to keep.
class Reader
{
public:
    static constexpr qsizetype ProblemsKept = 10;

    explicit Reader(const Format &format) : m_format(format) {}
    virtual ~Reader() = default;
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    void feed(QByteArrayView chunk);
    void finish();
    // Whether a line past maxRecords records was met: more text would only be skipped.
    bool isStopped() const { return m_stopped; }
    // "ligne 3 : ..." each, the first few of them, then how many more.
    const QStringList &problems() const { return m_problems; }

    // Feeds the regular file at `path` in chunks, the bytes it declares up to the format's bound (a line
    // the bound cuts is named, not read), then finishes. Each problem then names the file, and so does the
    // Error thrown when it cannot be opened or read at all (a loop of links included). A missing file, or
    // a link to none, is an empty one without problems.
    void readFile(const QString &path);

protected:
    // Keeps the record of a line of the right number of fields. Throws Error with the reason (no line
    // number) when the line is no record: it is then skipped and named.
    virtual void take(const Line &line) = 0;

private:
    void endLine();
    void dropCutLine();
    void takeLine(QByteArrayView line);
    void problem(const QString &reason);

    const Format m_format;
    QStringList m_problems;
    QByteArray m_line;
    bool m_lineTooLong = false;
    qsizetype m_number = 0; // lines ended so far
    qsizetype m_problemCount = 0;
    qsizetype m_records = 0;
    bool m_stopped = false;
};

// The records of `bytes` read by a Parser (a Reader whose records() gives what it kept); `problems`, when
// given, gets why each line left out was.
template<class Parser> auto parse(QByteArrayView bytes, QStringList *problems)
{
    Parser parser;
    parser.feed(bytes);
    parser.finish();
    if (problems)
        *problems = parser.problems();
    return parser.records();
}

// The same from the file at `path` (see Reader::readFile).
template<class Parser> auto read(const QString &path, QStringList *problems)
{
    Parser parser;
    parser.readFile(path);
    if (problems)
        *problems = parser.problems();
    return parser.records();
}

// Writes the file at `path`, under "<folder>/pics/", whole or not at all: a temporary file beside it
// renamed over it, never through a link from the folder down. Throws Error "`what` « path » : reason".
void writeFile(const QString &what, const QString &path, const QByteArray &bytes);

} // namespace Tsv
