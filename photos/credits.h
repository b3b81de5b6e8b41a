#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The credit a freely licensed photo needs, one per castle.
struct PhotoCredit
{
    QByteArray name;    // the castle, byte for byte as the catalogue names it
    QString wikidataId; // "Q…", the item the photo was found on
    QString filePage;   // the photo's page on Wikimedia Commons
    QString author;     // plain text
    QString licence;    // its short name, "CC BY-SA 4.0"
    QString licenceUrl; // empty when the licence has none (public domain)

    friend bool operator==(const PhotoCredit &, const PhotoCredit &) = default;
};
using PhotoCredits = QList<PhotoCredit>;

// "<folder>/pics/credits.tsv", beside the photos.
QString creditsPath(const QString &folder);

// The file's text: UTF-8, a header line, then one line per credit with six fields separated by tabs.
// A backslash, tab, line feed or carriage return inside a field is written \\, \t, \n or \r.
QByteArray formatCredits(const PhotoCredits &credits);

// Reads that text back. Throws Error with the reason and the line at fault.
PhotoCredits parseCredits(QByteArrayView bytes);

// Reads the file; a missing file holds no credits. Throws Error naming the file when it cannot be
// read or is malformed.
PhotoCredits readCreditsFile(const QString &path);

// Writes the file whole or not at all (a temporary file renamed over it). Throws Error naming it.
void writeCreditsFile(const QString &path, const PhotoCredits &credits);

// Puts `credit` in place of the one for the same castle, or appends it.
void setCredit(PhotoCredits &credits, const PhotoCredit &credit);
