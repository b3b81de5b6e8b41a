#include "slides.h"

#include <QFileInfo>

QByteArray slideText(const TCastle &castle, QByteArrayView region)
{
    if (region == Region::Benelux || region == Region::All)
        return castle.Name + " (" + castle.Country + ")";
    return castle.Name;
}

bool photoExists(const QString &path)
{
    return QFileInfo(path).isFile();
}
