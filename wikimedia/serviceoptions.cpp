#include "serviceoptions.h"

#include <QCommandLineParser>

#include <utility>

ServiceOptions::ServiceOptions()
    : m_wikidata(QStringLiteral("wikidata-api"),
                 QStringLiteral("Adresse de l'api.php de Wikidata (par défaut %1).")
                     .arg(QLatin1String(Wikimedia::WikidataApi)),
                 QStringLiteral("URL")),
      m_commons(QStringLiteral("commons-api"),
                QStringLiteral("Adresse de l'api.php de Wikimedia Commons (par défaut %1).")
                    .arg(QLatin1String(Wikimedia::CommonsApi)),
                QStringLiteral("URL")),
      m_wikipedia(QStringLiteral("wikipedia-api"),
                  QStringLiteral("Adresse de l'api.php de Wikipédia en français, pour les introductions des "
                                 "articles (par défaut %1).")
                      .arg(QLatin1String(Wikimedia::WikipediaApi)),
                  QStringLiteral("URL"))
{}

void ServiceOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_wikidata, m_commons, m_wikipedia});
}

QString ServiceOptions::read(const QCommandLineParser &parser, Wikimedia::Services &services) const
{
    for (const auto &[option, url] :
         {std::pair{&m_wikidata, &services.wikidataApi}, std::pair{&m_commons, &services.commonsApi},
          std::pair{&m_wikipedia, &services.wikipediaApi}}) {
        if (!parser.isSet(*option))
            continue;
        const QString text = parser.value(*option);
        const QUrl given(text, QUrl::StrictMode);
        if (!given.isValid() || (given.scheme() != u"http" && given.scheme() != u"https") || given.host().isEmpty())
            return QStringLiteral("« %1 » n'est pas une adresse http ou https.").arg(text);
        *url = given;
    }
    return {};
}
