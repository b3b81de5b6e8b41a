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

// Reads at most `maxBytes` of the regular file at `path` (opened as openRegularFile does). On failure
// gives a null array and says why in `reason`, in French.
QByteArray readRegularFile(const QString &path, qint64 maxBytes, QString *reason);

// The first `maxBytes` of the file at `path`, read without ever waiting, to tell what kind of file it is;
// empty when there is nothing to read so. Only a regular file that declares bytes is opened: a named pipe
// would hold open() until a writer comes, and a pseudo-file of /proc declares none (reading /proc/kmsg
// would wait for the kernel's next message, and take it from the system log). The read itself does not
// wait (O_NONBLOCK) for whatever answers so. A stalled network mount can still hold the calls; the photo
// tools stop or leave without waiting for it.
QByteArray readFileHead(const QString &path, qint64 maxBytes);

// The first of the paths from `base` (excluded) down to `path` (included) that is a symbolic link, or an
// empty string when none is; `path` itself when it does not lie under `base`. What does not exist yet stops
// the search: it will
// be made as a plain folder or file. The program never writes through a link: a dangling one would make
// its target wherever it points, and QSaveFile follows one on purpose.
QString firstLinkBelow(const QString &base, const QString &path);

// Why nothing is written at `path`, in French, when a link stands on the way from `base`; else empty.
QString linkRefusal(const QString &base, const QString &path);

// The French words for a system error number (errno) met while opening or reading a file.
QString systemErrorReason(int error);

} // namespace Lcl
