#include "asidefile.h"

#include "error.h"
#include "files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Lcl {

namespace {

// Why the file system could not hold `path`, found before anything is made.
QString nameRefusal(const QString &path)
{
    if (path.contains(QChar(0)))
        return QStringLiteral("le nom contient un caractère nul");
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    long longest = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = 255;
    for (const QString &part : QDir::fromNativeSeparators(path).split(u'/', Qt::SkipEmptyParts)) {
        const qsizetype bytes = QFile::encodeName(part).size();
        if (bytes > longest)
            return QStringLiteral("nom trop long pour le système de fichiers (%1 octets, %2 au plus)")
                .arg(bytes)
                .arg(longest);
    }
    return {};
}

// Read once before any thread writes a file: umask() can only be read by setting it, and a file another
// thread made in between would get the mask set.
const mode_t CreationMask = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}();

constexpr qint64 TemporaryDaySeconds = 24 * 60 * 60;

bool isTemporaryName(const QString &name)
{
    static const QString prefix = QStringLiteral(".tourelix-");
    if (!name.startsWith(prefix) || name.size() < prefix.size() + 6)
        return false;
    for (const QChar c : QStringView(name).sliced(prefix.size(), 6))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    const QStringView rest = QStringView(name).sliced(prefix.size() + 6);
    return rest.isEmpty() || (rest.startsWith(u'.') && rest.size() <= 9);
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

AsideFile::AsideFile(const QString &what, const QString &base, const QString &path, const QByteArray &bytes)
    : m_what(what), m_path(path)
{
    if (const QString refusal = nameRefusal(path); !refusal.isEmpty())
        fail(refusal);
    if (const QString refusal = linkRefusal(base, path); !refusal.isEmpty())
        fail(refusal);
    // A rename cannot put a file in a folder's place: found now, before anything else is replaced.
    if (struct stat status; ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode))
        fail(QStringLiteral("un dossier porte déjà ce nom"));
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent))
        fail(QStringLiteral("le dossier « %1 » ne peut pas être créé").arg(QDir::toNativeSeparators(parent)));
    // Made in between, a link on the way is still refused.
    if (const QString refusal = linkRefusal(base, path); !refusal.isEmpty())
        fail(refusal);

    const QString suffix = QFileInfo(path).suffix().left(8);
    QByteArray name = QFile::encodeName(parent + QStringLiteral("/.tourelix-XXXXXX") +
                                        (suffix.isEmpty() ? QString() : u'.' + suffix));
    const int descriptor = ::mkstemps(name.data(), suffix.isEmpty() ? 0 : int(suffix.size()) + 1);
    if (descriptor < 0)
        fail(systemErrorReason(errno));
    m_temporary = QFile::decodeName(name);
    // mkstemps makes the file private; this one is as readable as any file the user makes.
    const bool written =
        ::fchmod(descriptor, 0666 & ~CreationMask) == 0 && writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!written)
        fail(systemErrorReason(error));
}

AsideFile::~AsideFile()
{
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void AsideFile::fail(const QString &reason) const
{
    // Shown, a NUL byte would end the name there.
    throw Error(fileErrorMessage(m_what, QString(m_path).replace(QChar(0), QChar::ReplacementCharacter), reason));
}

void AsideFile::commit()
{
    // A rename replaces a link put there meanwhile, never its target.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(systemErrorReason(errno));
    m_temporary.clear();
}

void writeAside(const QString &what, const QString &base, const QString &path, const QByteArray &bytes)
{
    AsideFile(what, base, path, bytes).commit();
}

QList<LeftTemporary> leftTemporaries(const QString &folder, bool below)
{
    QList<LeftTemporary> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isTemporaryName(it.fileName()))
            continue;
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        found.append({path, qMax<qint64>(0, now.toSecsSinceEpoch() - qint64(status.st_mtime))});
    }
    return found;
}

QList<LeftTemporary> removeOldTemporaries(const QList<LeftTemporary> &found)
{
    QList<LeftTemporary> removed;
    for (const LeftTemporary &file : found)
        if (file.ageSeconds > TemporaryDaySeconds && ::unlink(QFile::encodeName(file.path).constData()) == 0)
            removed.append(file);
    return removed;
}

} // namespace Lcl
