#include "licence.h"

#include <QRegularExpression>
#include <QStringList>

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

} // namespace

bool isFreeLicence(const QString &shortName)
{
    QString simple = shortName.toLower();
    simple.replace(u'-', u' ').replace(u'_', u' ');
    const QStringList tokens = simple.simplified().split(u' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return false;
    if (tokens == QStringList{QStringLiteral("public"), QStringLiteral("domain")} ||
        tokens == QStringList{QStringLiteral("pd")})
        return true;

    qsizetype next = 0;
    if (tokens[0] == u"cc0") {
        next = 1;
    } else if (tokens.size() >= 2 && tokens[0] == u"cc" && (tokens[1] == u"0" || tokens[1] == u"zero")) {
        next = 2;
    } else if (tokens.size() >= 2 && tokens[0] == u"cc" && tokens[1] == u"by") {
        next = tokens.size() >= 3 && tokens[2] == u"sa" ? 3 : 2;
    } else {
        return false;
    }
    // What follows may only say which version or port: "CC BY-NC 2.0" and "CC BY-SA 3.0 or GFDL" stop here.
    for (qsizetype i = next; i < tokens.size(); ++i)
        if (!isVersion(tokens[i]) && !isPort(tokens[i]))
            return false;
    return true;
}

QString freeLicencesText()
{
    return QStringLiteral("domaine public, CC0, CC BY, CC BY-SA");
}
