#pragma once

#include <QString>

namespace Lcl {

// Whether a file is there to be read at `path`: links are followed, and a directory is no file.
bool fileExists(const QString &path);

// An open file descriptor, closed with the object unless released.
class OpenFile
{
public:
    OpenFile() = default;
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    ~OpenFile();
    OpenFile(OpenFile &&other) noexcept : m_descriptor(other.release()) {}
    OpenFile &operator=(OpenFile &&other) noexcept;
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    // Hands the descriptor over to a new owner (fdopen, QFile with AutoCloseHandle).
    int release();

private:
    int m_descriptor = -1;
};

// Opens `path` for reading, links followed, when it is a regular file: a named pipe, a device or a
// socket is refused without being waited on. On failure the file is not open and `reason` says why,
// in French, from the system's own error.
OpenFile openRegularFile(const QString &path, QString *reason);

// The French words for a system error number (errno) met while opening or reading a file.
QString systemErrorReason(int error);

} // namespace Lcl
