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
