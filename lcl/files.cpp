#include "files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lcl {

namespace {

// Why a file of this type is not read, or an empty string for a regular file.
QString refusedType(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("c'est un dossier, pas un fichier");
    QString kind = QStringLiteral("type inconnu");
    if (S_ISFIFO(mode))
        kind = QStringLiteral("tube nommé");
    else if (S_ISCHR(mode))
        kind = QStringLiteral("périphérique caractère");
    else if (S_ISBLK(mode))
        kind = QStringLiteral("périphérique bloc");
    else if (S_ISSOCK(mode))
        kind = QStringLiteral("socket");
    return QStringLiteral("ce n'est pas un fichier ordinaire (%1)").arg(kind);
}

} // namespace

bool fileExists(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

OpenFile::~OpenFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = other.release();
    }
    return *this;
}

int OpenFile::release()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

OpenFile openRegularFile(const QString &path, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        *reason = why;
        return OpenFile();
    };
    const QByteArray name = QFile::encodeName(path);
    // Opening a device can act on it (a watchdog, a tape), so its type is looked at first. The
    // descriptor's own type is checked again, as the name may point elsewhere by then.
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return fail(systemErrorReason(errno));
    if (const QString refused = refusedType(status.st_mode); !refused.isEmpty())
        return fail(refused);

    // O_NONBLOCK: a named pipe put there in between must not hold the program in open().
    OpenFile file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen() || ::fstat(file.descriptor(), &status) != 0)
        return fail(systemErrorReason(errno));
    if (const QString refused = refusedType(status.st_mode); !refused.isEmpty())
        return fail(refused);
    const int flags = ::fcntl(file.descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(file.descriptor(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        return fail(systemErrorReason(errno));
    return file;
}

QByteArray readRegularFile(const QString &path, qint64 maxBytes, QString *reason)
{
    OpenFile opened = openRegularFile(path, reason);
    if (!opened.isOpen())
        return {};
    QFile file;
    if (!file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = systemErrorReason(EBADF);
        return {};
    }
    // In chunks: read(maxBytes) would allocate the whole bound for a file of a few bytes.
    QByteArray bytes("");
    bytes.reserve(qMin(maxBytes, file.size()));
    while (bytes.size() < maxBytes) {
        const QByteArray chunk = file.read(qMin<qint64>(maxBytes - bytes.size(), 1 << 16));
        if (file.error() != QFileDevice::NoError) {
            *reason = systemErrorReason(EIO);
            return {};
        }
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

QByteArray readFileHead(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return {};
    const OpenFile file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // Checked again on what was opened: the name may point elsewhere by then.
    if (!file.isOpen() || ::fstat(file.descriptor(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return {};
    QByteArray head(qMin<qint64>(maxBytes, status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < head.size()) {
        const ssize_t got = ::read(file.descriptor(), head.data() + done, size_t(head.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the end, or a file that would make the read wait
        done += got;
    }
    head.truncate(done);
    return head;
}

QString firstLinkBelow(const QString &base, const QString &path)
{
    const QString top = QDir::cleanPath(base);
    const QString whole = QDir::cleanPath(path);
    const QString relative = QDir(top).relativeFilePath(whole);
    if (relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative))
        return whole; // not under base: nothing tells what it goes through
    QString at = top;
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        at += u'/' + part;
        struct stat status;
        if (::lstat(QFile::encodeName(at).constData(), &status) != 0)
            return {};
        if (S_ISLNK(status.st_mode))
            return at;
    }
    return {};
}

QString linkRefusal(const QString &base, const QString &path)
{
    const QString link = firstLinkBelow(base, path);
    if (link.isEmpty())
        return {};
    return QStringLiteral("« %1 » est un lien symbolique : rien n'est écrit à travers un lien")
        .arg(QDir::toNativeSeparators(link));
}

QString systemErrorReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("fichier introuvable");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case ELOOP:
        return QStringLiteral("boucle de liens symboliques");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission refusée");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    case EISDIR:
        return QStringLiteral("c'est un dossier, pas un fichier");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    case ENOSPC:
        return QStringLiteral("disque plein");
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case EOVERFLOW:
    case EFBIG:
        return QStringLiteral("fichier trop grand");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("périphérique absent");
    default:
        return QStringLiteral("erreur système %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace Lcl
