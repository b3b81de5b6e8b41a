#include "photopath.h"

#include <QDir>
#include <QFile>

QString photoPath(QByteArrayView name)
{
    // decodeName keeps the name's exact bytes as the file system sees them.
    QString path = QStringLiteral("./pics/") + QFile::decodeName(name.toByteArray()) + QStringLiteral(".jpg");
    const QChar separator = QDir::separator();
    path.replace(u'/', separator);
    path.replace(u'\\', separator);
    return path;
}

QString photoPath(const QString &folder, QByteArrayView name)
{
    return folder + QDir::separator() + photoPath(name).sliced(2);
}

bool leadsOutOfPics(QByteArrayView name)
{
    QByteArray path = name.toByteArray();
    path.replace('\\', '/');
    for (const QByteArray &part : path.split('/'))
        if (part == "..")
            return true;
    return false;
}
