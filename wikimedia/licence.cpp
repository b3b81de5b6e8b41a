#include "licence.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

bool isVersion(const QString &token)
{
    // "4.0", or several at once as Commons writes them: "2.5,2.0,1.0".
    static const QRegularExpression version(QStringLiteral("^\\d+(\\.\\d+)?(,\\d+(\\.\\d+)?)*$"));
    return version.match(token).hasMatch();
}

bool isPort(const QString &token)
{
    // A jurisdiction ("fr", "igo", "scotland") or how Commons names a variant ("migrated", "with
    // disclaimers", "Universal", "unported"): words only. "nc" and "nd" are licence terms, and "or" or
    // "and" join another licence, which may be a non-free one.
    static const QRegularExpression word(QStringLiteral("^[a-z]{2,20}$"));
    static const QStringList terms{QStringLiteral("nc"),       QStringLiteral("nd"),
                                   QStringLiteral("or"),       QStringLiteral("and"),
                                   QStringLiteral("gfdl"),     QStringLiteral("noncommercial"),
                                   QStringLiteral("noderivs"), QStringLiteral("noderivatives")};
    return word.match(token).hasMatch() && !terms.contains(token);
}

// A free licence read from its short name: its kind and the words after it (versions, ports, variants).
struct FreeLicence
{
    enum Kind { PublicDomain, Zero, By, BySa } kind;
    QStringList details;
};

std::optional<FreeLicence> readFreeLicence(const QString &shortName)
{
    QString simple = shortName.toLower();
    simple.replace(u'-', u' ').replace(u'_', u' ');
    const QStringList tokens = simple.simplified().split(u' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return std::nullopt;
    if (tokens == QStringList{QStringLiteral("public"), QStringLiteral("domain")} ||
        tokens == QStringList{QStringLiteral("pd")})
        return FreeLicence{FreeLicence::PublicDomain, {}};

    FreeLicence licence{FreeLicence::Zero, {}};
    qsizetype next = 0;
    if (tokens[0] == u"cc0") {
        next = 1;
    } else if (tokens.size() >= 2 && tokens[0] == u"cc" && (tokens[1] == u"0" || tokens[1] == u"zero")) {
        next = 2;
    } else if (tokens.size() >= 2 && tokens[0] == u"cc" && tokens[1] == u"by") {
        const bool shareAlike = tokens.size() >= 3 && tokens[2] == u"sa";
        licence.kind = shareAlike ? FreeLicence::BySa : FreeLicence::By;
        next = shareAlike ? 3 : 2;
    } else {
        return std::nullopt;
    }
    // What follows may only say which version or port: "CC BY-NC 2.0" and "CC BY-SA 3.0 or GFDL" stop here.
    for (qsizetype i = next; i < tokens.size(); ++i) {
        if (!isVersion(tokens[i]) && !isPort(tokens[i]))
            return std::nullopt;
        licence.details.append(tokens[i]);
    }
    return licence;
}

// Whether a word after the version names a jurisdiction that Creative Commons ported its licences to
// (its address ends with it), rather than a variant Commons names.
bool isJurisdiction(const QString &word)
{
    return word.size() == 2 || word == u"igo" || word == u"scotland";
}

} // namespace

bool isFreeLicence(const QString &shortName)
{
    return readFreeLicence(shortName).has_value();
}

QString freeLicencesText()
{
    return QStringLiteral("domaine public, CC0, CC BY, CC BY-SA");
}

QString licenceUrl(const QString &shortName)
{
    const std::optional<FreeLicence> licence = readFreeLicence(shortName);
    if (!licence || licence->kind == FreeLicence::PublicDomain)
        return {};
    if (licence->kind == FreeLicence::Zero)
        return QStringLiteral("https://creativecommons.org/publicdomain/zero/1.0/");
    QString version, port;
    for (const QString &word : licence->details) {
        if (version.isEmpty() && isVersion(word))
            version = word.section(u',', 0, 0); // the first of several: the one Commons names first
        else if (!version.isEmpty() && port.isEmpty() && isJurisdiction(word))
            port = word;
    }
    if (version.isEmpty())
        return {};
    if (!version.contains(u'.'))
        version += QStringLiteral(".0");
    // Version 4.0 has no ports.
    if (version.section(u'.', 0, 0).toInt() >= 4)
        port.clear();
    return QStringLiteral("https://creativecommons.org/licenses/%1/%2/%3")
        .arg(licence->kind == FreeLicence::BySa ? QStringLiteral("by-sa") : QStringLiteral("by"), version,
             port.isEmpty() ? QString() : port + u'/');
}
