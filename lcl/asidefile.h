#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Lcl {

// A file written beside its place under a temporary name, then put there by a rename: a reader never
// sees half of it, whatever was at its place stays until the rename, and a link at its place is
// replaced, never written through. Every failure names the file, in French.
class AsideFile
{
public:
    // Writes `bytes` for `path`, which lies under `base`, making the folders between. Throws Error
    // "`what` « path » : reason": a link on the way from `base`, a name the file system cannot hold (a
    // NUL byte, too long), or what the system said (a full disk…).
    AsideFile(const QString &what, const QString &base, const QString &path, const QByteArray &bytes);
    ~AsideFile();
    AsideFile(const AsideFile &) = delete;
    AsideFile &operator=(const AsideFile &) = delete;

    // The file as written, until commit().
    const QString &temporaryPath() const { return m_temporary; }
    // Throws Error as the constructor does, with `reason`.
    [[noreturn]] void fail(const QString &reason) const;
    // Puts the file in place of whatever was at its path. Throws Error.
    void commit();

private:
    QString m_what;
    QString m_path;
    QString m_temporary; // empty once committed
};

// Writes `bytes` at `path` through an AsideFile.
void writeAside(const QString &what, const QString &base, const QString &path, const QByteArray &bytes);

// A file an AsideFile was writing when its process was killed before the rename.
struct LeftTemporary
{
    QString path;
    qint64 ageSeconds = 0; // since it was last written
};

// The files named as AsideFile names its temporary files (".tourelix-" and six letters or digits, then
// an extension or none) that are regular files in `folder`, and in its sub-folders when `below`. Links
// are not followed.
QList<LeftTemporary> leftTemporaries(const QString &folder, bool below);

// Removes those of them older than a day: a younger one may still be under way. Returns the removed ones.
QList<LeftTemporary> removeOldTemporaries(const QList<LeftTemporary> &found);

} // namespace Lcl
