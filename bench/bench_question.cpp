// The "Question" click through the real form (draw, photo load, proposals, display), and the photo
// load alone, for demo-size and 24-megapixel JPEGs, against decoding the whole photo; then the photo
// load on a screen of ratio 2 from a double-size file against the photo at ratio 1.
#include "benchsupport.h"

#include "app/imageview.h"
#include "app/tourelix.h"
#include "catalogue/photopath.h"
#include "picture/fit.h"
#include "picture/picture.h"
#include "quiz/quizlogic.h"
#include "quiz/quizrecord.h"
#include "quiz/random.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

using namespace Bench;

namespace {

// Measures three things, each as samples of ours beside samples of a baseline, and prints their
// medians. For one set of photos, benchPhotos runs whole question steps through
// timeQuestionClicks, then bare loads through timeLoads, then, if asked, the peak memory of each
// load; benchDensity compares loads at two screen ratios. fullDecode takes the same arguments as
// loadPicture, so the two can be swapped in the load measurements, and referenceQuestion builds
// the baseline's question step on it. A wrong form state or picture size ends the program instead
// of yielding a figure.
constexpr QSize Viewport(400, 300);
constexpr int QuizLength = 40;

// What the partial decode replaces: the whole photo decoded upright, then its visible centre kept.
Picture fullDecode(const QString &path, QSize viewport)
{
    QImageReader reader(path);
    // Has to precede read(), which applies the orientation stored in the file; the placement below
    // is then computed on upright dimensions.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        qFatal("bench: cannot decode %s: %s", qPrintable(path), qPrintable(reader.errorString()));
    const Placement place = centredPlacement(image.size(), viewport);
    // A photo that is visible whole is passed on without copying its pixels. Otherwise copy()
    // makes an image of the visible part alone, and the full decode, 6000 × 4000 for the large
    // photos, is released on return.
    const QImage visible = place.source == image.rect() ? image : image.copy(place.source);
    return {visible, place.target, image.size()};
}

// TfTourelix::putQuestion(false) for one player, step for step, with fullDecode in place of the
// form's photo load.
void referenceQuestion(TfTourelix &form)
{
    // The castle is drawn among those not yet asked and marked just below, so real clicks and
    // reference steps can share one quiz without asking a castle twice.
    const qint32 castle = drawUnasked(form.aAsked, form.iTotal, Random::global());
    ++form.iQuestions1;
    form.iCastle = castle;
    form.aAsked[castle] = true;
    form.imCastle->setPicture(fullDecode(photoPath(form.aCastles[castle].Name), form.imCastle->size()));
    form.stSlide->setText(positionCaption(form.iQuestions1 + form.iQuestions2, form.iTotal));
    ShowAnswers(form.answerControls(), form.iAnswers, form.aCastles[castle].Name, form.bNoAnswer, form.aCastles,
                form.sAnswer);
    // The review's thumbnail, which the real step keeps in the quiz record.
    const QImage thumbnail = fitInFrame(form.imCastle->picture().image, QuizRecord::ThumbnailSize);
    // The thumbnail is made only for its cost, which the real click also pays.
    Q_UNUSED(thumbnail);
    form.edAnswer->clear();
    form.edAnswer2->clear();
    // Leaves the button as a real question does, so that the next click on it counts as the
    // answer.
    form.btStart->setText(QStringLiteral("Réponse"));
}

// Times in milliseconds. The two lists may differ in length, as each is reduced to its own median.
struct Samples
{
    QList<double> ours, baseline;
};

// Questions alternate between the real click and the reference step, so that both see the same
// machine noise; the first question of each quiz ("Départ") is not timed.
Samples timeQuestionClicks(const QStringList &photos, int quizzes)
{
    // Declared before the form, so the folder with the list and the photos is removed only after
    // the form is gone.
    const WorkDir dir;
    writeLuxembourg(dir, QuizLength, photos);
    BoxRecorder boxes;
    TfTourelix form;
    Lcl::runGuarded([&form] { form.FormCreate(); });
    showAndWait(form);
    PaintCounter photoPainted(form.imCastle);

    const auto shown = [&photoPainted](const std::function<void()> &action) {
        // Read before the action, so that a paint happening during the action itself is counted
        // too and the wait does not look for a second one.
        const int before = photoPainted.count();
        QElapsedTimer timer;
        timer.start();
        action();
        waitForPaint(photoPainted, before);
        return msecsSince(timer);
    };
    // Whether the first proposal is right does not matter here. The pending events are handled now
    // so that they do not fall into the next timed step.
    const auto answer = [&form] {
        form.rbAnswer1->click();
        form.btStart->click();
        QCoreApplication::processEvents();
    };

    Samples samples;
    for (int quiz = 0; quiz < quizzes; ++quiz) {
        if (!form.btStart->isEnabled())
            form.mFileNew->trigger();
        shown([&form] { form.btStart->click(); });
        // Questions 2 to 40 are timed, 39 a quiz. Quiz 0 gives ours the odd numbers, 19 samples,
        // and the baseline the even ones, 20; quiz 1 swaps them. Three quizzes thus give 58 and
        // 59.
        for (int question = 2; question <= QuizLength; ++question) {
            answer();
            // Both kinds of step start from this state; a click in any other would time something
            // else than a new question.
            if (form.btStart->text() != u"Question")
                qFatal("bench: the form is not at \"Question\" (boxes: %s)", qPrintable(boxes.titles().join(", ")));
            if ((question + quiz) % 2)
                samples.ours.append(shown([&form] { form.btStart->click(); }));
            else
                samples.baseline.append(shown([&form] { referenceQuestion(form); }));
        }
        answer();
    }
    // One end-of-quiz box is expected per quiz. Anything else is reported, but the samples are
    // kept.
    if (boxes.titles() != QStringList(quizzes, QStringLiteral("Fin du quiz")))
        printNote(QStringLiteral("unexpected boxes: ") + boxes.titles().join(QStringLiteral(", ")));
    return samples;
}

Samples timeLoads(const QStringList &photos, int rounds)
{
    Samples samples;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &path : photos) {
            // The generic parameter lets the same clock and check serve both loaders. The picture
            // is still alive when the time is taken, so freeing it is not counted.
            const auto time = [&path](auto load) {
                QElapsedTimer timer;
                timer.start();
                const Picture picture = load(path, Viewport);
                const double ms = msecsSince(timer);
                // The visible part is the viewport cut to the photo: 400 × 300 from 6000 × 4000,
                // but 300 × 200 from a photo of that size.
                if (picture.image.size() != Viewport.boundedTo(picture.fullSize))
                    qFatal("bench: unexpected picture size from %s", qPrintable(path));
                return ms;
            };
            if (round % 2) {
                samples.ours.append(time(loadPicture));
                samples.baseline.append(time(fullDecode));
            } else {
                samples.baseline.append(time(fullDecode));
                samples.ours.append(time(loadPicture));
            }
        }
    }
    return samples;
}

// Growth of the peak resident memory over one load, in MiB.
double peakGrowthMib(const std::function<Picture(const QString &, QSize)> &load, const QString &path)
{
    // The peak is brought down before the starting memory is read, so the difference belongs to
    // this load alone. -1 means the reset was refused.
    if (!resetPeakRss())
        return -1;
    const qint64 before = statusKib("VmRSS");
    const Picture picture = load(path, Viewport);
    return double(statusKib("VmHWM") - before) / 1024;
}

void benchPhotos(const QString &title, const QStringList &photos, int quizzes, int loadRounds, bool memory)
{
    qint64 bytes = 0;
    for (const QString &path : photos)
        bytes += QFileInfo(path).size();
    // The first photo's size stands for the whole set, so the list must not be empty.
    const QSize size = QImageReader(photos.first()).size();
    std::printf(" %s: %d×%d JPEG, %d distinct files of %.2f MB on average, linked under %d names\n", qPrintable(title),
                size.width(), size.height(), int(photos.size()), double(bytes) / photos.size() / 1e6, QuizLength);

    const Samples clicks = timeQuestionClicks(photos, quizzes);
    printRow(QStringLiteral("\"Question\" click to photo shown, median of %1").arg(clicks.ours.size()),
             median(clicks.ours), median(clicks.baseline), "ms");
    const Samples loads = timeLoads(photos, loadRounds);
    printRow(QStringLiteral("photo load alone, median of %1").arg(loads.ours.size()), median(loads.ours),
             median(loads.baseline), "ms");
    std::printf("  %-44s %.1f×\n", "load speed-up (baseline / ours)", median(loads.baseline) / median(loads.ours));

    if (!memory)
        return;
    QList<double> ours, baseline;
    for (const QString &path : photos) {
        ours.append(peakGrowthMib(loadPicture, path));
        baseline.append(peakGrowthMib(fullDecode, path));
    }
    // One refusal is enough to leave the row out, as -1 is a marker and not a growth.
    if (ours.contains(-1.0)) {
        printNote(QStringLiteral("peak RSS: /proc/self/clear_refs refused, not measured"));
        return;
    }
    printRow(QStringLiteral("peak RSS growth during one load, median of %1").arg(ours.size()), median(ours),
             median(baseline), "MiB");
}

// A question's photo on a screen of ratio 2 from its 800 × 600 double-size file, beside the same
// photo's 400 × 300 file at ratio 1, alternating so that both see the same machine noise.
void benchDensity(int rounds)
{
    constexpr int Count = 8;
    const QStringList singles = cachedPhotos(QStringLiteral("density"), Viewport, Count, 88, false);
    const QStringList doubles = cachedPhotos(QStringLiteral("density2x"), Viewport * 2, Count, 88, false);
    const WorkDir dir;
    QStringList photos;
    for (int i = 0; i < Count; ++i) {
        const QString path = dir.path() + QStringLiteral("/photo-%1.jpg").arg(i);
        // Each pair is copied under one base name, since the double-size file is looked for at the
        // path derived from the photo's own.
        if (!QFile::copy(singles[i], path) || !QFile::copy(doubles[i], doubleSizePath(path)))
            qFatal("bench: cannot copy the photos into %s", qPrintable(dir.path()));
        photos.append(path);
    }
    Samples samples; // ours: ratio 2; baseline: ratio 1
    for (int round = 0; round < rounds; ++round) {
        for (const QString &path : photos) {
            const auto time = [&path](qreal ratio) {
                QElapsedTimer timer;
                timer.start();
                const Picture picture = loadPhoto(path, Viewport, ratio);
                const double ms = msecsSince(timer);
                // At ratio 2 the picture must hold 800 × 600 pixels, at ratio 1 400 × 300, which
                // confirms that the ratio took effect.
                if (picture.image.size() != Viewport * ratio)
                    qFatal("bench: unexpected picture size from %s at ratio %g", qPrintable(path), ratio);
                return ms;
            };
            // Swapping the order each round keeps either ratio from always running second. Twenty
            // rounds of eight photos give 160 samples each.
            if (round % 2) {
                samples.ours.append(time(2));
                samples.baseline.append(time(1));
            } else {
                samples.baseline.append(time(1));
                samples.ours.append(time(2));
            }
        }
    }
    std::printf(" (c) dense screen: %d photos of 400×300 with their 800×600 double-size files\n", Count);
    printRow(QStringLiteral("photo load at ratio 2 (baseline: ratio 1), median of %1").arg(samples.ours.size()),
             median(samples.ours), median(samples.baseline), "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the application is built, because Qt picks its platform plugin at that moment.
    useOffscreenPlatform();
    const QApplication app(argc, argv);
    printMachine("Question click (real form, offscreen)");
    printNote(QStringLiteral("baseline: the same step decoding the whole photo with QImageReader (autoTransform) "
                             "and keeping its centre"));

    benchPhotos(QStringLiteral("(a) demo size"), cachedPhotos(QStringLiteral("demo"), Viewport, QuizLength, 88, false),
                3, 2, false);
    // Four files serve all 40 castles here. One quiz yields 19 timed clicks, and four rounds yield
    // 16 loads of each kind.
    benchPhotos(QStringLiteral("(b) 24 megapixels"),
                cachedPhotos(QStringLiteral("24mp"), QSize(6000, 4000), 4, 90, true), 1, 4, true);
    benchDensity(20);
    return 0;
}
