// Started by bench_startup: starts like the program (or as a bare window with a menu bar), and ends
// as soon as the window has been painted once, printing how long after its spawn that was.
//   bench_startup_probe tourelix|bare     (working directory: the demo data; BENCH_SPAWN_NS: the
//                                          parent's steady clock at the spawn)
#include "app/display.h"
#include "app/tourelix.h"
#include "lcl/widgets/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so that the painting and its flush to the screen are over when it runs.
            QTimer::singleShot(0, [] {
                const qint64 spawn = qgetenv("BENCH_SPAWN_NS").toLongLong();
                std::printf("first-paint-ms %.3f\n", double(steadyNanoseconds() - spawn) / 1e6);
                std::fflush(stdout);
                std::_Exit(EXIT_SUCCESS); // tearing down is not starting up
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

std::unique_ptr<QMainWindow> bareWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Quiz de châteaux et de forteresses"));
    QMenu *file = window->menuBar()->addMenu(QStringLiteral("Fichier"));
    file->addAction(QStringLiteral("Quitter"));
    window->resize(760, 482 + window->menuBar()->sizeHint().height());
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool program = argc == 2 && qstrcmp(argv[1], "tourelix") == 0;
    if (!program && !(argc == 2 && qstrcmp(argv[1], "bare") == 0)) {
        std::fprintf(stderr, "usage: bench_startup_probe tourelix|bare\n");
        return 2;
    }
    // As app/main.cpp does, up to app.exec().
    if (const QString problem = missingDisplay(); !problem.isEmpty()) {
        std::fprintf(stderr, "bench_startup_probe: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    Lcl::setBoxHandler([](const Lcl::Box &box) {
        std::fprintf(stderr, "bench_startup_probe: box \"%s\": %s\n", qPrintable(box.title), qPrintable(box.text));
        std::_Exit(EXIT_FAILURE);
        return QMessageBox::Ok;
    });
    std::unique_ptr<QMainWindow> window;
    if (program) {
        auto form = std::make_unique<TfTourelix>();
        Lcl::runGuarded([&form] { form->FormCreate(); });
        window = std::move(form);
    } else {
        window = bareWindow();
    }
    FirstPaint firstPaint;
    window->installEventFilter(&firstPaint);
    window->show();
    return app.exec();
}
