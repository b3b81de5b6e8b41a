// "Photos des châteaux" on the 163 castles of the demo folder: reading what the folder holds, and showing
// it in the dialog's table, against the read alone; and the table filled with its columns fitted as each
// cell arrives, the way that made the dialog slow.
#include "benchsupport.h"

#include "app/photosdialog.h"
#include "app/playerfolder.h"
#include "photos/folderstate.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableWidget>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(msecsSince(timer));
    }
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QApplication app(argc, argv);
    printMachine("Photos des châteaux, 163 castles of the demo folder (offscreen)");
    printNote(QStringLiteral("baseline: reading the folder's state alone (catalogue, credits, each photo's first "
                             "bytes)"));

    const WorkDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("player"));
    makePlayerFolder(folder, demoDir());
    constexpr int Runs = 15;
    const double read = medianMs(Runs, [&folder] { readFolderState(folder); });

    TfPhotos dialog(folder, Wikimedia::Services());
    dialog.show();
    const double shown = medianMs(Runs, [&dialog, &folder] { dialog.showState(readFolderState(folder)); });
    printRow(QStringLiteral("refresh: read, then table filled and fitted once"), shown, read, "ms");

    for (int column = 0; column + 1 < dialog.sgCastles->columnCount(); ++column)
        dialog.sgCastles->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    const double fittedEachCell = medianMs(3, [&dialog, &folder] { dialog.showState(readFolderState(folder)); });
    printRow(QStringLiteral("refresh with columns fitted as each cell arrives"), fittedEachCell, read, "ms");
    return 0;
}
