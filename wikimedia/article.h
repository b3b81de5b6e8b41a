#pragma once

#include <QString>

// The French Wikipedia articles a castle's card links to: built from the sitelink's title alone,
// whatever address an answer gives and whatever wiki serves the introductions.
namespace Wikimedia {

inline constexpr char ArticleBase[] = "https://fr.wikipedia.org/wiki/";

// Whether `title` can be the title of an article (spaces or underscores alike): not empty, at most 255
// bytes of UTF-8, none of the characters titles never hold (# < > [ ] | { }, control characters, U+FFFD),
// no percent-encoded byte, no "." or ".." path segment, no leading colon or space, not a page of the
// Special or Media namespaces.
bool isArticleTitle(const QString &title);

// ArticleBase and the title, spaces made underscores, encoded as MediaWiki encodes its own links; empty
// when `title` cannot be an article's.
QString articleAddress(const QString &title);

// The title of the article at `address` when articleAddress() could have given it (encoded otherwise
// alike), spaces for underscores; empty for any other address.
QString articleTitle(const QString &address);

} // namespace Wikimedia
