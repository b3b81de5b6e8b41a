#pragma once

#include "wikimedia/wikimedia.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// --wikidata-api, --commons-api and --wikipedia-api, the same in every command that downloads (tourelix-photos fetch,
// and tourelix for its photos dialog): one help text, one rule for an address.
class ServiceOptions
{
public:
    ServiceOptions();

    void addTo(QCommandLineParser &parser) const;
    // Puts the addresses the parsed command line gives into `services` (the others stay). Returns why one
    // is refused, "« X » n'est pas une adresse http ou https.", or an empty string.
    QString read(const QCommandLineParser &parser, Wikimedia::Services &services) const;

private:
    QCommandLineOption m_wikidata;
    QCommandLineOption m_commons;
    QCommandLineOption m_wikipedia;
};
