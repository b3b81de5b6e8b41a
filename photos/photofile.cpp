#include "photofile.h"

#include "lcl/error.h"
#include "lcl/files.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString CannotWrite = QStringLiteral("Impossible d'écrire la photo");

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    // Shown, a NUL byte would end the name there.
    throw Error(fileErrorMessage(CannotWrite, QString(path).replace(QChar(0), QChar::ReplacementCharacter), reason));
}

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

// A JPEG has no transparency: what shows through is white, as on a page.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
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

PhotoFile::PhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg)
    : m_folder(folder), m_path(path)
{
    if (const QString refusal = nameRefusal(path); !refusal.isEmpty())
        fail(path, refusal);
    if (const QString refusal = Lcl::linkRefusal(folder, path); !refusal.isEmpty())
        fail(path, refusal);
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent))
        fail(path, QStringLiteral("le dossier « %1 » ne peut pas être créé").arg(QDir::toNativeSeparators(parent)));
    // Made in between, a link on the way is still refused.
    if (const QString refusal = Lcl::linkRefusal(folder, path); !refusal.isEmpty())
        fail(path, refusal);

    QByteArray name = QFile::encodeName(parent + QStringLiteral("/.tourelix-XXXXXX.jpg"));
    const int descriptor = ::mkstemps(name.data(), 4);
    if (descriptor < 0)
        fail(path, Lcl::systemErrorReason(errno));
    m_temporary = QFile::decodeName(name);
    // mkstemps makes the file private; a photo is as readable as any file the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool written =
        ::fchmod(descriptor, 0666 & ~mask) == 0 && writeAll(descriptor, jpeg) && ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!written)
        fail(path, Lcl::systemErrorReason(error));
    // The quiz must show it whole: a photo cut short, past the decoding limits or unreadable stops here.
    try {
        loadPicture(m_temporary, PhotoFrame);
    } catch (const Error &e) {
        const qsizetype cut = e.message().indexOf(QStringLiteral(" » : "));
        fail(path, QStringLiteral("le quiz ne pourrait pas la lire (%1)")
                       .arg(cut < 0 ? e.message() : e.message().mid(cut + 5)));
    }
}

PhotoFile::~PhotoFile()
{
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void PhotoFile::commit()
{
    // A rename replaces a link put there meanwhile, never its target.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(m_path, Lcl::systemErrorReason(errno));
    m_temporary.clear();
}

void writePhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg)
{
    PhotoFile(folder, path, jpeg).commit();
}

QByteArray encodeJpeg(const QImage &image)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(opaque(image)))
        throw Error(QStringLiteral("photo impossible à encoder en JPEG (%1)").arg(writer.errorString()));
    return out.data();
}
