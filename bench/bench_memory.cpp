// Resident memory over many questions through the real form, with demo-size photos: a new quiz
// starts each time the 40 castles of the list have been asked.
#include "benchsupport.h"

#include "app/imageview.h"
#include "app/tourelix.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

using namespace Bench;

namespace {

constexpr int QuizLength = 40;
constexpr int Questions = 10'000;

double rssMib()
{
    return double(statusKib("VmRSS")) / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QApplication app(argc, argv);
    printMachine("Resident memory over questions (real form, demo-size photos)");
    printNote(QStringLiteral("baseline: VmRSS after the first 10 questions"));

    const WorkDir dir;
    writeLuxembourg(dir, QuizLength, cachedPhotos(QStringLiteral("demo"), QSize(400, 300), QuizLength, 88, false));
    BoxRecorder boxes;
    TfTourelix form;
    Lcl::runGuarded([&form] { form.FormCreate(); });
    showAndWait(form);
    PaintCounter photoPainted(form.imCastle);
    const double atStart = rssMib();

    const QList<int> checkpoints = {10, 100, 1'000, Questions};
    QList<double> rss;
    QElapsedTimer timer;
    timer.start();
    for (int question = 1; question <= Questions; ++question) {
        if (!form.btStart->isEnabled())
            form.mFileNew->trigger();
        const int before = photoPainted.count();
        form.btStart->click(); // "Départ" or "Question"
        waitForPaint(photoPainted, before);
        form.rbAnswers[question % 5]->click();
        form.btStart->click(); // "Réponse"
        QCoreApplication::processEvents();
        // What the window's event loop does between two events: the review closed at a quiz's end is
        // deleted, as it is on the desktop, and not counted as kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (checkpoints.contains(question))
            rss.append(rssMib());
    }
    const double seconds = msecsSince(timer) / 1000;

    const qsizetype expectedBoxes = Questions / QuizLength;
    if (boxes.titles().size() != expectedBoxes || boxes.titles().count(QStringLiteral("Fin du quiz")) != expectedBoxes)
        printNote(QStringLiteral("unexpected boxes: ") + boxes.titles().mid(0, 5).join(QStringLiteral(", ")));
    std::printf(" %d questions answered in %.1f s (%.2f ms per question and answer); VmRSS %.1f MiB before "
                "the first\n",
                Questions, seconds, seconds * 1000 / Questions, atStart);
    for (qsizetype i = 1; i < checkpoints.size(); ++i)
        printRow(QStringLiteral("VmRSS after %1 questions").arg(checkpoints[i]), rss[i], rss[0], "MiB", 1);
    std::printf("  %-44s %+.1f MiB\n", "growth from 10 to 10,000 questions", rss.last() - rss.first());
    return 0;
}
