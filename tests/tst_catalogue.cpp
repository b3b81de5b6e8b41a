// The catalogue reader, its UTF-8 helpers and the photo path.
#include "catalogue/castle.h"
#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "catalogue/utf8.h"
#include "fixture.h"
#include "lcl/error.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <array>
#include <cstdio>
#include <unistd.h>

namespace {

// One non-empty line as the reader should take it: the region lists it joins besides the full
// list ("LU", "BNL", "F1", "F2", space-separated), and its entry.
struct Want
{
    QByteArray regions;
    QByteArray country;
    QByteArray name;
};
using Wants = QList<Want>;

constexpr int ListCount = 5;
constexpr int AllList = 4;
const char *const listNames[ListCount] = {"LU", "BNL", "F1", "F2", "All"};
// Written out rather than taken from Region, so that a changed constant shows.
constexpr qsizetype listLengths[ListCount] = {40, 50, 50, 106, 163};
using Lists = std::array<TCastles, ListCount>;

// Lists as a caller might pass them in: wrong lengths and stale entries that must not survive.
Lists staleLists()
{
    Lists lists;
    lists.fill(TCastles(3, TCastle{"X", "stale"}));
    return lists;
}

Lists expectedLists(const Wants &wants)
{
    Lists lists;
    std::array<qsizetype, ListCount> fill{};
    for (int l = 0; l < ListCount; ++l)
        lists[l] = TCastles(listLengths[l]);
    for (const Want &want : wants) {
        const QList<QByteArray> regions = want.regions.split(' ');
        for (int l = 0; l < ListCount; ++l) {
            if (l != AllList && !regions.contains(listNames[l]))
                continue;
            if (fill[l] < listLengths[l])
                lists[l][fill[l]] = {want.country, want.name};
            ++fill[l];
        }
    }
    return lists;
}

QString shown(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes.first(qMin<qsizetype>(bytes.size(), 40))) {
        const auto b = static_cast<unsigned char>(c);
        text += b >= 0x20 && b < 0x7F ? QString(QChar(b)) : QString::asprintf("\\x%02X", b);
    }
    return bytes.size() > 40 ? text + QStringLiteral("…(%1 bytes)").arg(bytes.size()) : text;
}

// The first difference, or an empty string.
QString differences(const Lists &actual, const Lists &expected)
{
    for (int l = 0; l < ListCount; ++l) {
        if (actual[l].size() != expected[l].size())
            return QStringLiteral("%1 has %2 entries, expected %3")
                .arg(QLatin1String(listNames[l]))
                .arg(actual[l].size())
                .arg(expected[l].size());
        for (qsizetype i = 0; i < actual[l].size(); ++i) {
            const TCastle &a = actual[l][i], &e = expected[l][i];
            if (a != e)
                return QStringLiteral("%1[%2] is {%3, %4}, expected {%5, %6}")
                    .arg(QLatin1String(listNames[l]))
                    .arg(i)
                    .arg(shown(a.Country), shown(a.Name), shown(e.Country), shown(e.Name));
        }
    }
    return {};
}

QByteArray utf8(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1).toUtf8();
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    return lines.join('\n') + '\n';
}

Wants numberedWants(const QByteArray &regions, const QByteArray &country, const QByteArray &prefix, int n)
{
    Wants wants;
    for (int i = 1; i <= n; ++i)
        wants.append({regions, country, prefix + ' ' + QByteArray::number(i)});
    return wants;
}

Lists parseInChunks(const QByteArray &text, qsizetype chunkSize, qsizetype *entries = nullptr)
{
    Lists lists;
    resetRegionLists(lists[0], lists[1], lists[2], lists[3], lists[4]);
    CatalogueParser parser(lists[0], lists[1], lists[2], lists[3], lists[4]);
    // A copy per chunk, so that a view kept past feed() would read freed bytes.
    for (qsizetype pos = 0; pos < text.size(); pos += chunkSize)
        parser.feed(text.mid(pos, chunkSize));
    parser.finish();
    if (entries)
        *entries = parser.entriesSeen();
    return lists;
}

} // namespace

Q_DECLARE_METATYPE(Want)

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Wants>("wants");

        const Wants two{{"LU BNL", "L", "Vianden"}, {"BNL", "B", "Bouillon"}};
        QTest::newRow("LF") << QByteArray("LUX B Vianden\nBEL - Bouillon\n") << two;
        QTest::newRow("CR") << QByteArray("LUX B Vianden\rBEL - Bouillon\r") << two;
        QTest::newRow("CR LF") << QByteArray("LUX B Vianden\r\nBEL - Bouillon\r\n") << two;
        QTest::newRow("LF CR") << QByteArray("LUX B Vianden\n\rBEL - Bouillon\n\r") << two;
        QTest::newRow("no terminator at the end") << QByteArray("LUX B Vianden\nBEL - Bouillon") << two;
        QTest::newRow("runs of empty lines")
            << QByteArray("\n\r\n\rLUX B Vianden\n\n\r\r\n\r\rBEL - Bouillon\r\r\n\n") << two;
        QTest::newRow("empty file") << QByteArray() << Wants{};

        QTest::newRow("Ctrl-Z mid-line") << QByteArray("LUX B Vianden\nBEL - Bouil\x1A"
                                                       "lon\nFRA 1 Chambord\n")
                                         << Wants{{"LU BNL", "L", "Vianden"}, {"BNL", "B", "Bouil"}};
        QTest::newRow("Ctrl-Z at line start") << QByteArray("LUX B Vianden\n\x1A"
                                                            "BEL - Bouillon\n")
                                              << Wants{{"LU BNL", "L", "Vianden"}};
        QTest::newRow("Ctrl-Z between CR and LF")
            << QByteArray("LUX B Vianden\r\x1A\nBEL - Bouillon\n") << Wants{{"LU BNL", "L", "Vianden"}};
        QTest::newRow("Ctrl-Z right after the flag") << QByteArray("BEL - Bouillon\nLUX B\x1A Vianden\n")
                                                     << Wants{{"BNL", "B", "Bouillon"}, {"LU BNL", "L", ""}};
        QTest::newRow("Ctrl-Z first") << QByteArray("\x1A"
                                                    "LUX B Vianden\n")
                                      << Wants{};

        QTest::newRow("BOM before the first code") << QByteArray("\xEF\xBB\xBF"
                                                                 "LUX B Vianden\nBEL - Bouillon\n")
                                                   << Wants{{"", "", "Vianden"}, {"BNL", "B", "Bouillon"}};
        QTest::newRow("BOM before a later code") << QByteArray("LUX B Vianden\n\xEF\xBB\xBF"
                                                               "BEL - Bouillon\n")
                                                 << Wants{{"LU BNL", "L", "Vianden"}, {"", "", "Bouillon"}};

        QTest::newRow("unknown and lower-case codes")
            << QByteArray("ABC B Name\nlux B Vianden\nLux B Clervaux\nFra 1 Chambord\nbel - Bouillon\nLU  B Beaufort\n")
            << Wants{{"", "", "Name"},     {"", "", "Vianden"},  {"", "", "Clervaux"},
                     {"", "", "Chambord"}, {"", "", "Bouillon"}, {"", "", "Beaufort"}};
        QTest::newRow("any byte as separator") << QByteArray("LUXEBxVianden\nFRA11xChambord\n")
                                               << Wants{{"LU BNL", "L", "Vianden"}, {"F2 F1", "F", "Chambord"}};
        QTest::newRow("flags on LUX")
            << QByteArray("LUX B A\nLUX 1 B\nLUX b C\nLUX - D\nLUX   E\n")
            << Wants{{"LU BNL", "L", "A"}, {"LU", "L", "B"}, {"LU", "L", "C"}, {"LU", "L", "D"}, {"LU", "L", "E"}};
        QTest::newRow("flags on BEL and NLD") << QByteArray("BEL B A\nBEL 1 B\nBEL - C\nNLD B D\nNLD 1 E\nNLD   F\n")
                                              << Wants{{"BNL", "B", "A"},  {"BNL", "B", "B"},  {"BNL", "B", "C"},
                                                       {"BNL", "NL", "D"}, {"BNL", "NL", "E"}, {"BNL", "NL", "F"}};
        QTest::newRow("flags on FRA")
            << QByteArray("FRA 1 A\nFRA B B\nFRA I C\nFRA - D\nFRA 1 E\n")
            << Wants{{"F2 F1", "F", "A"}, {"F2", "F", "B"}, {"F2", "F", "C"}, {"F2", "F", "D"}, {"F2 F1", "F", "E"}};
        QTest::newRow("flags on unknown codes")
            << QByteArray("XXX B A\nXXX 1 B\n") << Wants{{"", "", "A"}, {"", "", "B"}};
        QTest::newRow("regions interleaved")
            << QByteArray("FRA 1 Chambord\nLUX - Beaufort\nXXX - Elsewhere\nNLD - Muiderslot\nLUX B Vianden\n"
                          "FRA - Gisors\nBEL - Bouillon\nFRA 1 Chenonceau\n")
            << Wants{{"F2 F1", "F", "Chambord"},  {"LU", "L", "Beaufort"},     {"", "", "Elsewhere"},
                     {"BNL", "NL", "Muiderslot"}, {"LU BNL", "L", "Vianden"},  {"F2", "F", "Gisors"},
                     {"BNL", "B", "Bouillon"},    {"F2 F1", "F", "Chenonceau"}};

        QTest::newRow("3 characters") << QByteArray("LUX\nFRA\nBEL\n")
                                      << Wants{{"LU", "L", ""}, {"F2", "F", ""}, {"BNL", "B", ""}};
        QTest::newRow("5 characters") << QByteArray("LUX B\nFRA 1\n") << Wants{{"LU BNL", "L", ""}, {"F2 F1", "F", ""}};
        QTest::newRow("6 characters") << QByteArray("LUX B \nFRA 1x\n")
                                      << Wants{{"LU BNL", "L", ""}, {"F2 F1", "F", ""}};
        QTest::newRow("7 characters") << QByteArray("LUX B V\nFRA 1xC\n")
                                      << Wants{{"LU BNL", "L", "V"}, {"F2 F1", "F", "C"}};
        QTest::newRow("lines shorter than a code count")
            << QByteArray("FR\nL\nLUX B Vianden\n") << Wants{{"", "", ""}, {"", "", ""}, {"LU BNL", "L", "Vianden"}};
        QTest::newRow("lines of spaces count") << QByteArray("   \n          \nBEL - Bouillon")
                                               << Wants{{"", "", ""}, {"", "", ""}, {"BNL", "B", "Bouillon"}};

        QTest::newRow("accented name") << QByteArray("LUX B Éch\n") << Wants{{"LU BNL", "L", "Éch"}};
        QTest::newRow("accent in the code") << QByteArray("ÉUX BxName\n") << Wants{{"", "", "Name"}};
        QTest::newRow("accents as separators") << QByteArray("LUX ééName\n") << Wants{{"LU", "L", "Name"}};
        QTest::newRow("four-byte character before the name")
            << QByteArray("LUX B😀Name\n") << Wants{{"LU BNL", "L", "Name"}};
        QTest::newRow("incomplete sequence is one character")
            << QByteArray("LUX B\xC3Name\n") << Wants{{"LU BNL", "L", "Name"}};
        QTest::newRow("invalid UTF-8 kept")
            << QByteArray("LUX B Ch\xE2teau \xFF\xFE\n") << Wants{{"LU BNL", "L", "Ch\xE2teau \xFF\xFE"}};
        QTest::newRow("invalid bytes stop the trim")
            << QByteArray("LUX B \x80 Name \xC2\nLUX B  \xA0 Name \xE2\x80\n")
            << Wants{{"LU BNL", "L", "\x80 Name \xC2"}, {"LU BNL", "L", "\xA0 Name \xE2\x80"}};
        QTest::newRow("inner spaces kept")
            << QByteArray("LUX B   Le  Château\t \n") << Wants{{"LU BNL", "L", "Le  Château"}};
        QTest::newRow("only trimmable characters")
            << QByteArray("LUX B \t\x7F\xC2\x85\xC2\xA0\xE2\x80\x87\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xA6\xEF\xBB\xBF \n")
            << Wants{{"LU BNL", "L", ""}};

        // LF, CR and Ctrl-Z never reach a name: they end it.
        QList<char32_t> trimmable;
        for (char32_t c = 0; c <= 0x20; ++c)
            if (c != '\n' && c != '\r' && c != 0x1A)
                trimmable.append(c);
        trimmable.append(0x7F);
        for (char32_t c = 0x80; c <= 0x9F; ++c)
            trimmable.append(c);
        trimmable.append({0xA0, 0x2007, 0x200E, 0x200F, 0x2026, 0xFEFF});
        for (const char32_t c : trimmable) {
            const QByteArray t = utf8(c);
            QTest::addRow("trims U+%04X", unsigned(c))
                << QByteArray("LUX B " + t + t + "Na" + t + "me" + t + "\n") << Wants{{"LU BNL", "L", "Na" + t + "me"}};
        }
        // Neighbours of the trimmable code points, and a letter: each stops the trim.
        for (const char32_t c : {0x21, 0x7E, 0xA1, 0xE9, 0x2006, 0x2008, 0x200D, 0x2010, 0x2025, 0x2027, 0xFEFE}) {
            const QByteArray k = utf8(c);
            QTest::addRow("keeps U+%04X", unsigned(c))
                << QByteArray("LUX B \t\xC2\xA0" + k + "\xC2\xA0Name\xC2\xA0" + k + " \xE2\x80\xA6\n")
                << Wants{{"LU BNL", "L", k + "\xC2\xA0Name\xC2\xA0" + k}};
        }

        QTest::newRow("45 LUX lines") << joinLines(numberedLines("LUX", 'B', "Lux", 45))
                                      << numberedWants("LU BNL", "L", "Lux", 45);
        QTest::newRow("60 BEL lines") << joinLines(numberedLines("BEL", '-', "Bel", 60))
                                      << numberedWants("BNL", "B", "Bel", 60);
        QTest::newRow("55 FRA 1 lines") << joinLines(numberedLines("FRA", '1', "Fra", 55))
                                        << numberedWants("F2 F1", "F", "Fra", 55);
        QTest::newRow("110 FRA lines") << joinLines(numberedLines("FRA", '-', "Fra", 110))
                                       << numberedWants("F2", "F", "Fra", 110);
        QTest::newRow("170 lines") << joinLines(numberedLines("XXX", '-', "Other", 170))
                                   << numberedWants("", "", "Other", 170);
        // A full list does not stop the others.
        QTest::newRow("past a full LU") << joinLines(numberedLines("LUX", '-', "Lux", 40) +
                                                     QList<QByteArray>{"LUX B Vianden", "BEL - Bouillon"})
                                        << numberedWants("LU", "L", "Lux", 40) +
                                               Wants{{"LU BNL", "L", "Vianden"}, {"BNL", "B", "Bouillon"}};
        QTest::newRow("past a full All") << joinLines(numberedLines("XXX", '-', "Other", 163) +
                                                      QList<QByteArray>{"LUX B Vianden", "FRA 1 Chambord",
                                                                        "NLD - Muiderslot"})
                                         << numberedWants("", "", "Other", 163) + Wants{{"LU BNL", "L", "Vianden"},
                                                                                        {"F2 F1", "F", "Chambord"},
                                                                                        {"BNL", "NL", "Muiderslot"}};
        // CR and LF on either side of the reader's 64 KiB chunk boundary, past the bound of a line.
        const qsizetype bound = CatalogueParser::MaxLineBytes;
        const QByteArray keptName(bound - 6, 'a');
        QTest::newRow("line longer than a read chunk")
            << QByteArray("LUX B " + QByteArray(65535 - 6, 'a') + "\r\nBEL - Bouillon")
            << Wants{{"LU BNL", "L", keptName}, {"BNL", "B", "Bouillon"}};

        // A line keeps its first `bound` bytes, cut before a character that does not fit whole.
        const auto tail = [](qsizetype length) { return QByteArray(length - 6, 'a'); };
        QTest::newRow("line one byte under the bound")
            << QByteArray("FRA 1 " + tail(bound - 1) + "\n") << Wants{{"F2 F1", "F", tail(bound - 1)}};
        QTest::newRow("line at the bound")
            << QByteArray("FRA 1 " + tail(bound) + "\n") << Wants{{"F2 F1", "F", tail(bound)}};
        QTest::newRow("line one byte over the bound")
            << QByteArray("FRA 1 " + tail(bound + 1) + "\n") << Wants{{"F2 F1", "F", tail(bound)}};
        QTest::newRow("character across the bound")
            << QByteArray("FRA 1 " + tail(bound - 1) + "ébc\n") << Wants{{"F2 F1", "F", tail(bound - 1)}};
        QTest::newRow("four-byte character ending at the bound")
            << QByteArray("FRA 1 " + tail(bound - 4) + "😀bc\n") << Wants{{"F2 F1", "F", tail(bound - 4) + "😀"}};
        QTest::newRow("invalid byte at the bound")
            << QByteArray("FRA 1 " + tail(bound - 1) + "\xFF\xC3\n") << Wants{{"F2 F1", "F", tail(bound - 1) + "\xFF"}};
        QTest::newRow("padding past the bound is trimmed")
            << QByteArray("LUX B Vianden" + QByteArray(2 * bound, ' ') + "x\n") << Wants{{"LU BNL", "L", "Vianden"}};
        const QByteArray megabyte = "NLD - " + QByteArray(1 << 20, 'm');
        QTest::newRow("a megabyte line, then normal lines")
            << QByteArray(megabyte + "\nLUX B Vianden\nFRA 1 Chambord\n")
            << Wants{{"BNL", "NL", QByteArray(bound - 6, 'm')}, {"LU BNL", "L", "Vianden"}, {"F2 F1", "F", "Chambord"}};
        QTest::newRow("CR past the bound")
            << QByteArray(megabyte + "\rLUX B Vianden")
            << Wants{{"BNL", "NL", QByteArray(bound - 6, 'm')}, {"LU BNL", "L", "Vianden"}};
        QTest::newRow("CR LF past the bound, empty lines")
            << QByteArray(megabyte + "\r\n\r\n\nLUX B Vianden")
            << Wants{{"BNL", "NL", QByteArray(bound - 6, 'm')}, {"LU BNL", "L", "Vianden"}};
        QTest::newRow("Ctrl-Z past the bound")
            << QByteArray(megabyte + "\x1A\nLUX B Vianden\n") << Wants{{"BNL", "NL", QByteArray(bound - 6, 'm')}};
        QTest::newRow("NUL bytes past the bound") << QByteArray("LUX B x" + QByteArray(1 << 20, '\0') + "\nBEL - b\n")
                                                  << Wants{{"LU BNL", "L", "x"}, {"BNL", "B", "b"}};
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Wants, wants);
        WorkDir dir;
        dir.writeCatalogue(bytes);
        Lists lists = staleLists();
        ReadCastles(lists[0], lists[1], lists[2], lists[3], lists[4]);
        const QString diff = differences(lists, expectedLists(wants));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void readGivenPath()
    {
        WorkDir dir;
        dir.writeFile(QStringLiteral("sub dir/catalogue é.txt"), "FRA 1 Chambord\r\n");
        Lists lists = staleLists();
        readCastlesFile(dir.path() + QStringLiteral("/sub dir/catalogue é.txt"), lists[0], lists[1], lists[2], lists[3],
                        lists[4]);
        const QString diff = differences(lists, expectedLists({{"F2 F1", "F", "Chambord"}}));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void chunks()
    {
        // Boundaries fall between CR and LF, inside multibyte characters, inside the first six
        // characters and next to Ctrl-Z.
        const QByteArray text("\xEF\xBB\xBF"
                              "LUX B Vianden\r\nBEL - Bouillon\n\rFRA 1 Château de Chambord\r\r\n"
                              "NLD - Muiderslot\rLUX ééName\r\n\nÉUX BxName\nLUX B\xC3Name \xC2\xA0\r\nXXX\r\n   \n"
                              "FRA - Ch\xE2teau\x1A"
                              "BEL - after the end\n");
        const Wants wants{{"", "", "Vianden"},
                          {"BNL", "B", "Bouillon"},
                          {"F2 F1", "F", "Château de Chambord"},
                          {"BNL", "NL", "Muiderslot"},
                          {"LU", "L", "Name"},
                          {"", "", "Name"},
                          {"LU BNL", "L", "Name"},
                          {"", "", ""},
                          {"", "", ""},
                          {"F2", "F", "Ch\xE2teau"}};
        const Lists expected = expectedLists(wants);
        for (qsizetype size = 1; size <= text.size(); ++size) {
            qsizetype entries = 0;
            const QString diff = differences(parseInChunks(text, size, &entries), expected);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("chunks of %1: %2").arg(size).arg(diff)));
            QCOMPARE(entries, wants.size());
        }
    }

    void boundAcrossChunks()
    {
        // The cut must not depend on where chunks end: inside the character at the bound, or between
        // the bytes kept and those skipped.
        const qsizetype bound = CatalogueParser::MaxLineBytes;
        const QByteArray head = "FRA 1 " + QByteArray(bound - 7, 'a');
        const QByteArray text = head + "é" + QByteArray(5000, 'z') + "\r\nLUX B Vianden\r";
        const Lists expected = expectedLists({{"F2 F1", "F", head.mid(6)}, {"LU BNL", "L", "Vianden"}});
        for (const qsizetype size : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), bound - 1, bound,
                                     bound + 1, bound + 2, bound + 3, bound + 4}) {
            const QString diff = differences(parseInChunks(text, size), expected);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("chunks of %1: %2").arg(size).arg(diff)));
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("fichier introuvable");
        QTest::newRow("dangling link") << QStringLiteral("link") << QStringLiteral("fichier introuvable");
        QTest::newRow("directory") << QStringLiteral("directory") << QStringLiteral("c'est un dossier, pas un fichier");
        QTest::newRow("unreadable") << QStringLiteral("unreadable") << QStringLiteral("permission refusée");
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        WorkDir dir;
        const QString name = QStringLiteral("castles.txt");
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(QStringLiteral("nowhere.txt"), name));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(name));
            dir.writeFile(name + QStringLiteral("/castles.txt"), "LUX B Vianden\n");
        } else if (kind == QLatin1String("unreadable")) {
            if (geteuid() == 0)
                QSKIP("root reads any file");
            dir.writeCatalogue("LUX B Vianden\n");
            QVERIFY(QFile::setPermissions(name, QFileDevice::Permissions()));
        }
        Lists lists = staleLists();
        QString message;
        try {
            ReadCastles(lists[0], lists[1], lists[2], lists[3], lists[4]);
        } catch (const Error &error) {
            message = error.message();
        }
        const QString path = QDir::toNativeSeparators(QDir::current().absoluteFilePath(name));
        const qsizetype at = message.indexOf(path);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("no error naming %1: \"%2\"").arg(path, message)));
        QCOMPARE(message.mid(at + path.size()), QStringLiteral(" » : ") + reason);
        const QString diff = differences(lists, expectedLists({}));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void codePointCount_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QByteArray() << qsizetype(0);
        QTest::newRow("ASCII") << QByteArray("Vianden") << qsizetype(7);
        QTest::newRow("two-byte") << QByteArray("Éch") << qsizetype(3);
        QTest::newRow("three-byte") << QByteArray("a€…") << qsizetype(3);
        QTest::newRow("four-byte") << QByteArray("😀😀") << qsizetype(2);
        QTest::newRow("lead byte at the end") << QByteArray("ab\xC3") << qsizetype(3);
        QTest::newRow("lead byte before ASCII") << QByteArray("\xC3Name") << qsizetype(5);
        QTest::newRow("three-byte cut short") << QByteArray("\xE2\x82") << qsizetype(2);
        QTest::newRow("three-byte cut short before ASCII") << QByteArray("\xE2\x82x") << qsizetype(3);
        QTest::newRow("four-byte cut short") << QByteArray("\xF0\x9F\x98") << qsizetype(3);
        QTest::newRow("lead byte before a lead byte") << QByteArray("\xC3\xC3\xA9") << qsizetype(2);
        QTest::newRow("stray continuations") << QByteArray("\x80\xBF\xA9") << qsizetype(3);
        QTest::newRow("continuation after a complete character") << QByteArray("\xC3\xA9\xA9") << qsizetype(2);
        QTest::newRow("bytes that never start a sequence") << QByteArray("\xFF\xFE\xF8") << qsizetype(3);
        QTest::newRow("NUL") << QByteArray(2, '\0') << qsizetype(2);
    }
    void codePointCount()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, count);
        QCOMPARE(Utf8::codePointCount(text), count);
    }

    void viewCutInsideCharacter()
    {
        // Nothing past the end of a view may be read, even if the character goes on there.
        const QByteArray bytes("a\xC3\xA9");
        const QByteArrayView cut = QByteArrayView(bytes).first(2);
        QCOMPARE(Utf8::charLength(cut, 1), 1);
        QCOMPARE(Utf8::codePointCount(cut), 2);
        QCOMPARE(Utf8::mid(cut, 1, 1), QByteArray("\xC3"));
        QCOMPARE(Utf8::trimmed(cut), QByteArray("a\xC3"));
    }

    void mid_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("first");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("name of a line") << QByteArray("LUX B Éch") << qsizetype(6) << qsizetype(-1)
                                        << QByteArray("Éch");
        QTest::newRow("after an accent") << QByteArray("Éch") << qsizetype(1) << qsizetype(-1) << QByteArray("ch");
        QTest::newRow("one accented") << QByteArray("Éch") << qsizetype(0) << qsizetype(1) << QByteArray("É");
        QTest::newRow("four-byte in the middle")
            << QByteArray("a😀b") << qsizetype(1) << qsizetype(1) << QByteArray("😀");
        QTest::newRow("incomplete counts one")
            << QByteArray("\xC3Name") << qsizetype(1) << qsizetype(2) << QByteArray("Na");
        QTest::newRow("first past the end") << QByteArray("Éch") << qsizetype(5) << qsizetype(-1) << QByteArray();
        QTest::newRow("first at the end") << QByteArray("Éch") << qsizetype(3) << qsizetype(2) << QByteArray();
        QTest::newRow("count past the end") << QByteArray("Éch") << qsizetype(1) << qsizetype(9) << QByteArray("ch");
        QTest::newRow("count zero") << QByteArray("Éch") << qsizetype(1) << qsizetype(0) << QByteArray();
        QTest::newRow("empty") << QByteArray() << qsizetype(0) << qsizetype(-1) << QByteArray();
    }
    void mid()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, first);
        QFETCH(qsizetype, count);
        QFETCH(QByteArray, expected);
        QCOMPARE(Utf8::mid(text, first, count), expected);
    }

    void trimmed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("nothing to trim") << QByteArray("Le Château") << QByteArray("Le Château");
        QTest::newRow("line bytes") << QByteArray("\n\r\x1A"
                                                  "a\x1A\r\n")
                                    << QByteArray("a");
        QTest::newRow("NUL") << QByteArray("\0a\0", 3) << QByteArray("a");
        QTest::newRow("all trimmable") << QByteArray(" \xC2\x9F\xEF\xBB\xBF\xE2\x80\xA6\x7F") << QByteArray();
        QTest::newRow("mixed at both ends") << QByteArray("\xE2\x80\x8E \xC2\xA0"
                                                          "a b\xC2\x80\xE2\x80\x8F\t")
                                            << QByteArray("a b");
        QTest::newRow("lone lead byte stops") << QByteArray(" \xC2 a \xC2 ") << QByteArray("\xC2 a \xC2");
        QTest::newRow("lone continuation stops") << QByteArray(" \xA0 a \x85 ") << QByteArray("\xA0 a \x85");
        QTest::newRow("cut-short ellipsis stops")
            << QByteArray("\xE2\x80 a \xE2\x80") << QByteArray("\xE2\x80 a \xE2\x80");
        QTest::newRow("C1 lookalike U+00C0") << QByteArray(" \xC3\x80 ") << QByteArray("\xC3\x80");
        QTest::newRow("NBSP lookalike U+0120") << QByteArray(" \xC4\xA0 ") << QByteArray("\xC4\xA0");
        QTest::newRow("four-byte ending like an ellipsis")
            << QByteArray("\xF0\x9F\x80\xA6 ") << QByteArray("\xF0\x9F\x80\xA6");
        QTest::newRow("NBSP after a cut-short character") << QByteArray("a\xE2\xC2\xA0") << QByteArray("a\xE2");
    }
    void trimmed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(Utf8::trimmed(text), expected);
    }

    void photoPath_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected"); // "/" standing for the platform separator
        QTest::newRow("plain") << QByteArray("Vianden") << QStringLiteral("./pics/Vianden.jpg");
        QTest::newRow("accented, spaces")
            << QByteArray("Château de Vianden") << QStringLiteral("./pics/Château de Vianden.jpg");
        QTest::newRow("slash") << QByteArray("Luxembourg/Vianden") << QStringLiteral("./pics/Luxembourg/Vianden.jpg");
        QTest::newRow("backslash") << QByteArray("Luxembourg\\Vianden")
                                   << QStringLiteral("./pics/Luxembourg/Vianden.jpg");
        QTest::newRow("both, several") << QByteArray("a\\b/c\\d") << QStringLiteral("./pics/a/b/c/d.jpg");
    }
    void photoPath()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        QCOMPARE(::photoPath(name), QString(expected).replace(u'/', QDir::separator()));
    }

    void leadsOutOfPics_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("out");
        QTest::newRow("plain name") << QByteArray("Château de Vianden") << false;
        QTest::newRow("sub-folder") << QByteArray("Luxembourg/Vianden") << false;
        QTest::newRow("dots inside a part") << QByteArray("..Vianden../x..y") << false;
        QTest::newRow("parent") << QByteArray("../Vianden") << true;
        QTest::newRow("parent alone") << QByteArray("..") << true;
        QTest::newRow("up and down again") << QByteArray("a/../b") << true;
        QTest::newRow("backslashes") << QByteArray("a\\..\\b") << true;
    }
    void leadsOutOfPics()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, out);
        QCOMPARE(::leadsOutOfPics(name), out);
    }

    void photoPathFindsRawName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8") << QByteArray("Château/Vianden");
        QTest::newRow("Latin-1") << QByteArray("Ch\xE2teau");
    }
    void photoPathFindsRawName()
    {
        QFETCH(QByteArray, name);
        WorkDir dir;
        QVERIFY(QDir().mkpath(QStringLiteral("pics/Château")));
        // Created by its bytes, as another program would, not through QString.
        const QByteArray path = "pics/" + name + ".jpg";
        std::FILE *file = std::fopen(path.constData(), "w");
        QVERIFY(file);
        std::fclose(file);
        const bool found = QFile::exists(::photoPath(name));
        // QTemporaryDir cannot remove a name that QString cannot hold.
        std::remove(path.constData());
        QEXPECT_FAIL("Latin-1", "QFile::decodeName turns invalid UTF-8 into U+FFFD", Continue);
        QVERIFY(found);
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
