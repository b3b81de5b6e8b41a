#pragma once

#include <QString>

// Whether a licence, as Wikimedia Commons names it ("CC BY-SA 4.0", "CC0", "Public domain"), lets the
// quiz show the photo with a credit line: public domain, CC0, CC BY or CC BY-SA, any version or port.
// Non-commercial or no-derivatives terms, and every other licence, are refused.
bool isFreeLicence(const QString &shortName);

// The licences accepted, as the command tells a user why a photo was left out.
QString freeLicencesText();

// The canonical address of a free licence's text, for a file whose page gives none: "CC BY-SA 3.0 de" →
// "https://creativecommons.org/licenses/by-sa/3.0/de/", "CC0" → "…/publicdomain/zero/1.0/". Empty for
// public domain (no text to link), a Creative Commons licence without a version, and any other licence.
QString licenceUrl(const QString &shortName);
