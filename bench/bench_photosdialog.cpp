// "Photos des châteaux" on the 163 castles of the demo folder: reading what the folder holds, and showing
// it in the dialog's table, against the read alone; the table filled with its columns fitted as each
// cell arrives, the way that made the dialog slow; and closing the dialog while a download is stuck on a
// thumbnail that never comes, against closing it idle.
#include "benchsupport.h"
#include "tests/fakewikimedia.h"

#include "app/photosdialog.h"
#include "app/playerfolder.h"
#include "photos/folderstate.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

QString photosCommand()
{
    return QStringLiteral(TOURELIX_PHOTOS);
}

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

// Closing the dialog (its window gone with it), timed; `stuck`: while the download waits for a thumbnail the
// server never sends.
double closingMs(const QString &folder, bool stuck)
{
    FakeWikimedia server;
    server.answerDelayMs = 0;
    server.addCastle(QStringLiteral("Château de Vianden"), QStringLiteral("Q1"), QStringLiteral("Q32"),
                     QSize(1600, 1200), QStringLiteral("CC BY-SA 4.0"));
    server.addFault(QStringLiteral("thumb"), FakeWikimedia::Fault::Stall, 1);
    bool pending = false;
    server.onRequest = [&pending](const FakeWikimedia::Request &request) {
        pending = pending || request.kind == u"thumb";
    };
    auto dialog = std::make_unique<TfPhotos>(folder, server.services(), photosCommand());
    dialog->show();
    if (!QTest::qWaitFor([&dialog] { return !dialog->isWorking(); }, 30'000))
        qFatal("the folder was not read");
    if (stuck) {
        dialog->btFetch->click();
        if (!QTest::qWaitFor([&pending] { return pending; }, 30'000))
            qFatal("the thumbnail was not asked for");
    }
    QElapsedTimer timer;
    timer.start();
    dialog.reset();
    const double ms = msecsSince(timer);
    QTest::qWait(1500); // whatever goes on after the close ends before the next run
    return ms;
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

    TfPhotos dialog(folder, Wikimedia::Services(), photosCommand());
    dialog.show();
    const double shown = medianMs(Runs, [&dialog, &folder] { dialog.showState(readFolderState(folder)); });
    printRow(QStringLiteral("refresh: read, then table filled and fitted once"), shown, read, "ms");

    for (int column = 0; column + 1 < dialog.sgCastles->columnCount(); ++column)
        dialog.sgCastles->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    const double fittedEachCell = medianMs(3, [&dialog, &folder] { dialog.showState(readFolderState(folder)); });
    printRow(QStringLiteral("refresh with columns fitted as each cell arrives"), fittedEachCell, read, "ms");

    printNote(QStringLiteral("baseline: closing the dialog while no run goes on"));
    QList<double> stuck, idle;
    for (int i = 0; i < 5; ++i) {
        stuck.append(closingMs(folder, true));
        idle.append(closingMs(folder, false));
    }
    printRow(QStringLiteral("closing during a stuck download"), median(stuck), median(idle), "ms");
    return 0;
}
