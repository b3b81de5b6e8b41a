// A slideshow of 40 slides at 1 s with 24-megapixel photos through the real form: when the slides
// appear against when they are due.
#include "benchsupport.h"

#include "app/imageview.h"
#include "app/tourelix.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {

constexpr int Slides = 40;
constexpr double IntervalMs = 1000;

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QApplication app(argc, argv);
    printMachine("Slideshow, 40 slides at 1 s, 24-megapixel photos (real form, offscreen)");
    printNote(QStringLiteral("baseline: the ideal schedule, slide n due n s after the command"));

    const WorkDir dir;
    writeLuxembourg(dir, Slides, cachedPhotos(QStringLiteral("24mp"), QSize(6000, 4000), 4, 90, true));
    BoxRecorder boxes;
    TfTourelix form;
    Lcl::runGuarded([&form] { form.FormCreate(); });
    showAndWait(form);

    QElapsedTimer sinceCommand;
    QList<double> shownAt(Slides + 1, -1); // by slide number; a slide is shown when its photo is painted
    PaintCounter photoPainted(form.imCastle);
    photoPainted.onPaint = [&] {
        const int slide = form.iQuestions1;
        if (slide >= 1 && slide <= Slides && shownAt[slide] < 0)
            shownAt[slide] = msecsSince(sinceCommand);
    };
    QEventLoop loop;
    double endBoxAt = -1;
    boxes.whileOpen = [&](const Lcl::Box &box) {
        if (box.title == u"Fin du diaporama") {
            endBoxAt = msecsSince(sinceCommand);
            loop.quit();
        }
    };
    QTimer::singleShot(std::chrono::seconds(90), &loop, [&loop] { loop.exit(1); });

    form.mSettingsSlideshow1->trigger();
    sinceCommand.start();
    form.mFileSlideshow->trigger();
    if (loop.exec() != 0)
        qFatal("bench: the slideshow did not end within 90 s");

    if (shownAt.mid(1).contains(-1.0) || boxes.titles() != QStringList{QStringLiteral("Fin du diaporama")})
        printNote(QStringLiteral("slides missing or unexpected boxes: ") + boxes.titles().join(QStringLiteral(", ")));
    QList<double> late, gaps;
    for (int slide = 1; slide <= Slides; ++slide) {
        late.append(shownAt[slide] - slide * IntervalMs);
        if (slide > 1)
            gaps.append(shownAt[slide] - shownAt[slide - 1]);
    }
    printRow(QStringLiteral("command to 40th slide shown"), shownAt[Slides], Slides * IntervalMs, "ms", 1);
    std::printf("  %-44s %+.1f ms\n", "drift at the 40th slide (ours - ideal)", shownAt[Slides] - Slides * IntervalMs);
    std::printf("  %-44s %+.1f ms median, %+.1f ms at worst\n", "each slide shown after its due time", median(late),
                *std::max_element(late.cbegin(), late.cend()));
    printRow(QStringLiteral("time between slides, median of %1").arg(gaps.size()), median(gaps), IntervalMs, "ms", 1);
    printRow(QStringLiteral("command to the end box"), endBoxAt, (Slides + 1) * IntervalMs, "ms", 1);
    return 0;
}
