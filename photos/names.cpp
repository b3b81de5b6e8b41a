#include "names.h"

#include <QSet>

namespace {

enum Family : unsigned {
    Forms = 1,        // ligatures and compatibility forms spelt out
    Composition = 2,  // composed or decomposed accents
    Accents = 4,      // accents left out
    Case = 8,         // case folded
    Spacing = 16,     // white space left out
    Punctuation = 32, // everything but letters, digits and spaces left out
    All = 63,
};

// Compatibility forms spelt out, composed and decomposed accents left as they are.
QString spelledOut(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        const QString character = QString::fromUcs4(&c, 1);
        out += tag == QChar::NoDecomposition || tag == QChar::Canonical
                   ? character
                   : character.normalized(QString::NormalizationForm_KC);
    }
    out.replace(u'œ', QStringLiteral("oe"));
    out.replace(u'Œ', QStringLiteral("OE"));
    out.replace(u'æ', QStringLiteral("ae"));
    out.replace(u'Æ', QStringLiteral("AE"));
    out.replace(u'ß', QStringLiteral("ss"));
    return out;
}

// `text` with the given families of differences taken out.
QString plain(const QString &source, unsigned families)
{
    const QString text = families & Forms ? spelledOut(source) : source;
    QString out;
    if (families & Accents) {
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        for (const char32_t c : decomposed.toUcs4()) {
            const QChar::Category category = QChar::category(c);
            if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
                category != QChar::Mark_Enclosing)
                out += QString::fromUcs4(&c, 1);
        }
    } else {
        out = families & Composition ? text.normalized(QString::NormalizationForm_C) : text;
    }
    if (families & Case)
        out = out.toCaseFolded();
    if (families & (Spacing | Punctuation)) {
        QString kept;
        for (const char32_t c : out.toUcs4()) {
            const bool space = QChar::isSpace(c);
            if ((space && (families & Spacing)) || (!space && !QChar::isLetterOrNumber(c) && (families & Punctuation)))
                continue;
            kept += QString::fromUcs4(&c, 1);
        }
        out = kept;
    }
    return out;
}

QString extensionOf(const QString &path)
{
    const qsizetype start = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > start ? path.mid(dot + 1) : QString();
}

} // namespace

QString matchKey(QStringView name)
{
    // Compatibility decomposition also unties ligatures such as "ﬁ" and full-width letters.
    const QString decomposed = name.toString().normalized(QString::NormalizationForm_KD);
    QString key;
    for (const char32_t c : decomposed.toUcs4()) {
        if (!QChar::isLetterOrNumber(c))
            continue; // marks, punctuation, spaces
        const char32_t folded = QChar::toCaseFolded(c);
        if (folded == U'œ')
            key += QStringLiteral("oe");
        else if (folded == U'æ')
            key += QStringLiteral("ae");
        else if (folded == U'ß')
            key += QStringLiteral("ss");
        else
            key += QString::fromUcs4(&folded, 1);
    }
    return key;
}

QString withoutExtension(const QString &path)
{
    const QString extension = extensionOf(path);
    return extension.isEmpty() && !path.endsWith(u'.') ? path : path.first(path.size() - extension.size() - 1);
}

QStringList differences(const QString &file, const QString &wanted)
{
    QStringList found;
    const QString extension = extensionOf(file);
    const QString wantedExtension = extensionOf(wanted);
    if (extension != wantedExtension)
        found.append(extension.isEmpty() ? QStringLiteral("sans extension")
                                         : QStringLiteral("extension « .%1 »").arg(extension));
    const QString a = withoutExtension(file);
    const QString b = withoutExtension(wanted);
    if (a == b)
        return found;
    // A family is told when the names still differ with that family alone kept apart.
    const auto needs = [&a, &b](unsigned family) { return plain(a, All & ~family) != plain(b, All & ~family); };
    const qsizetype before = found.size();
    if (needs(Accents))
        found.append(QStringLiteral("accents"));
    else if (needs(Accents | Composition))
        found.append(a.normalized(QString::NormalizationForm_C) != a ? QStringLiteral("accents décomposés")
                                                                     : QStringLiteral("accents composés"));
    if (needs(Case))
        found.append(QStringLiteral("majuscules et minuscules"));
    if (needs(Spacing))
        found.append(QStringLiteral("espaces"));
    if (needs(Punctuation))
        found.append(QStringLiteral("ponctuation"));
    if (needs(Forms) || found.size() == before) // ligatures, full-width letters and the like
        found.append(QStringLiteral("caractères écrits autrement"));
    return found;
}

QList<NearMiss> nearMisses(const QString &wanted, const QStringList &files)
{
    QList<NearMiss> found;
    const QString key = matchKey(withoutExtension(wanted));
    if (key.isEmpty())
        return found;
    for (const QString &file : files)
        if (file != wanted && matchKey(withoutExtension(file)) == key)
            found.append({file, differences(file, wanted)});
    return found;
}

namespace {

// Invisible characters that would reorder the command as it shows: right-to-left marks, embeddings,
// overrides, isolates.
bool isDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString shellQuoted(const QString &text)
{
    QString quoted(u'\'');
    for (const char32_t c : text.toUcs4()) {
        if (c == u'\'') {
            quoted += QStringLiteral("'\\''");
        } else if (isDirectionControl(c)) {
            // Written by printf, so that the command shows in order and still names the very file.
            QString octal;
            for (const unsigned char byte : QString::fromUcs4(&c, 1).toUtf8())
                octal += QStringLiteral("\\%1").arg(byte, 3, 8, QChar(u'0'));
            quoted += QStringLiteral("'\"$(printf '%1')\"'").arg(octal);
        } else {
            quoted += QString::fromUcs4(&c, 1);
        }
    }
    return quoted + u'\'';
}

QList<QByteArray> catalogueNames(const QList<TCastles> &lists)
{
    QList<QByteArray> names;
    QSet<QByteArray> seen;
    for (const TCastles &list : lists)
        for (const TCastle &castle : list)
            if (!castle.Name.isEmpty() && !seen.contains(castle.Name)) {
                seen.insert(castle.Name);
                names.append(castle.Name);
            }
    return names;
}
