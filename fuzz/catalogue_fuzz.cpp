// libFuzzer target for the catalogue reader and its UTF-8 helpers, and for the readers of the
// tab-separated files beside the photos (credits and cards). The input is catalogue or file text; a few
// of its own bytes also choose where to cut it and which characters to take, so that the seeds stay
// plain catalogue and tab-separated files.
#include "catalogue/castle.h"
#include "catalogue/readcastles.h"
#include "catalogue/regions.h"
#include "catalogue/utf8.h"
#include "photos/cards.h"
#include "photos/credits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ListCount = 5;
using Lists = std::array<TCastles, ListCount>;

struct Reading
{
    Lists lists;
    qsizetype entries = 0;
    bool ended = false;

    friend bool operator==(const Reading &, const Reading &) = default;
};

[[noreturn]] void fail(const char *what, QByteArrayView input)
{
    std::fprintf(stderr, "catalogue_fuzz: %s (input of %lld bytes)\n", what, static_cast<long long>(input.size()));
    std::abort();
}

void check(bool ok, const char *what, QByteArrayView input)
{
    if (!ok)
        fail(what, input);
}

// Reads `text` fed as `pieces`, each a separate copy so that a view kept past feed() reads freed bytes.
Reading read(const QList<QByteArray> &pieces)
{
    Reading reading;
    Lists &l = reading.lists;
    resetRegionLists(l[0], l[1], l[2], l[3], l[4]);
    CatalogueParser parser(l[0], l[1], l[2], l[3], l[4]);
    for (const QByteArray &piece : pieces)
        parser.feed(piece);
    reading.ended = parser.atEnd();
    parser.finish();
    reading.entries = parser.entriesSeen();
    return reading;
}

// A number from the input, stable under mutations elsewhere in it.
qsizetype pick(QByteArrayView input, qsizetype fromEnd, qsizetype modulo)
{
    if (modulo <= 0 || input.size() < fromEnd)
        return 0;
    return static_cast<unsigned char>(input[input.size() - fromEnd]) % modulo;
}

// The input cut once at a chosen position, then the rest in chunks of a chosen size.
QList<QByteArray> chunks(QByteArrayView input)
{
    const qsizetype cut = (pick(input, 1, 256) * 256 + pick(input, 2, 256)) % (input.size() + 1);
    const qsizetype chunk = 1 + pick(input, 3, 64);
    QList<QByteArray> pieces{input.first(cut).toByteArray()};
    for (qsizetype pos = cut; pos < input.size(); pos += chunk)
        pieces.append(input.sliced(pos, qMin(chunk, input.size() - pos)).toByteArray());
    return pieces;
}

QByteArrayView bounded(QByteArrayView line)
{
    qsizetype kept = 0;
    while (kept < line.size() && kept + Utf8::charLength(line, kept) <= CatalogueParser::MaxLineBytes)
        kept += Utf8::charLength(line, kept);
    return line.first(kept);
}

void checkReader(QByteArrayView input)
{
    const Reading whole = read({input.toByteArray()});

    check(read(chunks(input)) == whole, "chunked reading differs from reading in one piece", input);

    // The same text read by a plain rule: any run of CR and LF ends a line, empty lines are skipped,
    // Ctrl-Z ends the text, a line keeps the whole characters of its first MaxLineBytes bytes.
    const qsizetype ctrlZ = input.indexOf('\x1A');
    const QByteArrayView text = ctrlZ < 0 ? input : input.first(ctrlZ);
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype pos = 0; pos <= text.size(); ++pos) {
        if (pos == text.size() || text[pos] == '\n' || text[pos] == '\r') {
            if (pos > start)
                lines.append(bounded(text.sliced(start, pos - start)));
            start = pos + 1;
        }
    }
    check(whole.entries == lines.size(), "entry count differs from the non-empty lines", input);
    check(whole.ended == (ctrlZ >= 0), "Ctrl-Z and the end of reading disagree", input);
    const std::array<qsizetype, ListCount> lengths{region(RegionId::Luxembourg).length,
                                                   region(RegionId::Benelux).length, region(RegionId::France1).length,
                                                   region(RegionId::France2).length, region(RegionId::All).length};
    for (int l = 0; l < ListCount; ++l)
        check(whole.lists[l].size() == lengths[l], "a list changed its length", input);
    const TCastles &all = whole.lists[ListCount - 1];
    for (qsizetype i = 0; i < qMin(lines.size(), all.size()); ++i)
        check(all[i].Name == Utf8::trimmed(Utf8::mid(lines[i], 6)), "a name is not the line's trimmed tail", input);
}

// True when `pos` starts a character of s as codePointCount walks it (or is its end).
bool isBoundary(QByteArrayView s, qsizetype pos)
{
    qsizetype at = 0;
    while (at < pos)
        at += Utf8::charLength(s, at);
    return at == pos;
}

void checkUtf8(QByteArrayView s)
{
    const qsizetype count = Utf8::codePointCount(s);
    check(count <= s.size() && count * 4 >= s.size(), "character count out of range", s);
    check(Utf8::mid(s, 0, count) == s && Utf8::mid(s, 0) == s, "mid of all characters is not the text", s);
    check(Utf8::mid(s, count).isEmpty(), "mid past the last character is not empty", s);

    const qsizetype first = pick(s, 4, count + 2);
    const qsizetype taken = pick(s, 5, count + 2);
    const QByteArray head = Utf8::mid(s, 0, first);
    const QByteArray tail = Utf8::mid(s, first);
    const QByteArray part = Utf8::mid(s, first, taken);
    check(head + tail == s, "head and tail do not make up the text", s);
    check(tail.startsWith(part), "mid is not the start of the tail", s);
    check(isBoundary(s, head.size()) && isBoundary(s, head.size() + part.size()), "mid cuts a character", s);
    const qsizetype expected = qBound<qsizetype>(0, qMin(taken, count - first), count);
    check(Utf8::codePointCount(part) == expected && Utf8::codePointCount(head) == qMin(first, count),
          "mid took a wrong number of characters", s);

    const QByteArray trimmed = Utf8::trimmed(s);
    check(Utf8::trimmed(trimmed) == trimmed, "trimmed is not idempotent", s);
    // An ASCII letter after the text stops the trim at the end, which tells where the kept text starts.
    const qsizetype begin = s.size() + 1 - Utf8::trimmed(s.toByteArray() + 'x').size();
    check(begin >= 0 && begin <= s.size() && s.sliced(begin).startsWith(trimmed), "trimmed is not a part of the text",
          s);
    check(isBoundary(s, begin) && isBoundary(s, begin + trimmed.size()), "trimmed cuts a character", s);
    check(Utf8::trimmed(" \xC2\xA0" + trimmed + "\t\xE2\x80\xA6") == trimmed, "trimmed did not remove added spaces", s);
}

// What a tab-separated reader gives, read whole and in chunks: the same, bounded, and what its writer
// makes of it reads back without a problem.
template<class Parser, class Records>
void checkTsv(QByteArrayView input, const Records &whole, const QStringList &problems,
              QByteArray (*format)(const Records &))
{
    Parser parser;
    for (const QByteArray &piece : chunks(input))
        parser.feed(piece);
    parser.finish();
    check(parser.records() == whole && parser.problems() == problems,
          "chunked reading differs from reading in one piece", input);
    check(problems.size() <= Tsv::Reader::ProblemsKept + 2, "too many problems kept", input);
    const QByteArray written = format(whole);
    Parser reread;
    reread.feed(written);
    reread.finish();
    check(reread.problems().isEmpty(), "a written file does not read back without problems", input);
    check(format(reread.records()) == written, "a written file reads back as something else", input);
}

void checkCards(QByteArrayView input)
{
    QStringList problems;
    const CastleCards cards = parseCards(input, &problems);
    check(cards.size() <= MaxCards, "more cards than the bound", input);
    for (const CastleCard &card : cards) {
        check(!card.name.isEmpty(), "a card without a name", input);
        check(!card.place || card.place->isValid(), "a place out of range", input);
        check(card.introduction.toUtf8().size() <= MaxIntroductionBytes, "an introduction past its bound", input);
        check(card.description.toUtf8().size() <= MaxDescriptionBytes, "a description past its bound", input);
        check(card.article.isEmpty() || card.article.startsWith(u"https://fr.wikipedia.org/wiki/"),
              "an article link off French Wikipedia", input);
    }
    checkTsv<CardsParser>(input, cards, problems, formatCards);
    // Whatever the fields hold, the writer bounds them: its lines read back without a problem.
    CastleCards stretched = cards;
    for (CastleCard &card : stretched) {
        card.name = card.name.repeated(3);
        card.description = card.description.repeated(40);
        card.introduction = card.introduction.repeated(40);
        card.article = card.article.repeated(2);
        card.wikidataId = card.wikidataId.repeated(3);
    }
    QStringList stretchedProblems;
    parseCards(formatCards(stretched), &stretchedProblems);
    check(stretchedProblems.isEmpty(), "a card written with long fields does not read back", input);
}

void checkCredits(QByteArrayView input)
{
    QStringList problems;
    const PhotoCredits credits = parseCredits(input, &problems);
    check(credits.size() <= MaxCredits, "more credits than the bound", input);
    checkTsv<CreditsParser>(input, credits, problems, formatCredits);
    check(parseCredits(formatCredits(credits)) == credits, "credits change when written and read", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    checkReader(input);
    checkUtf8(input);
    checkCards(input);
    checkCredits(input);
    return 0;
}
