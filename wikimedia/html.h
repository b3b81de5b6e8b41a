#pragma once

#include <QString>
#include <QStringView>

// The text a reader sees in a fragment of HTML, such as the author field of a Commons file
// ("<a href=\"//commons.wikimedia.org/wiki/User:Rama\">Rama</a> &amp; Musée Bolo" gives
// "Rama & Musée Bolo"): tags dropped, scripts and styles dropped whole, character references
// decoded, every run of white space or control characters one space, no space at either end.
QString htmlToPlainText(QStringView html);
