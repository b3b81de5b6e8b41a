#include "photosdialog.h"
#include "tourelix.h"

#include <QDir>

void TfTourelix::mFilePhotosClick()
{
    // Beside the quiz, not over it: the quiz goes on while photos arrive.
    if (!m_photos)
        m_photos = new TfPhotos(QDir::currentPath(), m_photoServices, this);
    else if (!m_photos->isWorking())
        m_photos->refresh();
    m_photos->show();
    m_photos->raise();
    m_photos->activateWindow();
}
