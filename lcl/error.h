#pragma once

#include <QString>

#include <stdexcept>

// The one kind of error the program raises: it ends the current handler and is reported by the
// top-level error box (see Lcl::runGuarded). The message is UTF-8 and names the file at fault.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

// "<what> « path » : reason", the form of every file error of the program.
QString fileErrorMessage(const QString &what, const QString &path, const QString &reason);

namespace Lcl {

// Names longer than this many characters are shortened in a box.
inline constexpr qsizetype MaxShownNameLength = 160;
// A player's name, shown beside a score, is shortened sooner.
inline constexpr qsizetype MaxShownPlayerLength = 40;

// A file or castle name as a box shows it. An ordinary name comes back as it is. A name holding
// characters that can reorder the text around it (right-to-left letters, bidirectional controls,
// paragraph breaks) is set between U+2068 and U+2069, its stray U+2069 dropped, the isolates it leaves
// open closed, and its breaks shown as U+FFFD; one longer than `maxLength` characters is shortened in the
// middle with "…", so that the box fits on the screen. The one rule for every name the program shows.
QString shownName(const QString &name, qsizetype maxLength = MaxShownNameLength);

// The same, whole: for a report line, where a name stays as long as it is (a path the user may copy).
QString isolatedName(const QString &name);

} // namespace Lcl
