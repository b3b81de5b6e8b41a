// "tourelix-photos fetch" of one castle against the stand-in server on the loopback address, each run
// with one hostile answer, side by side with a normal run in the same process: wall time and the peak
// resident memory above the program's own (VmHWM over VmRSS before the run), and what became of the
// castle.
#include "benchsupport.h"

#include "command/terminalconsole.h"
#include "photos/console.h"
#include "photos/fetch.h"
#include "tests/fakewikimedia.h"
#include "tests/pictures.h"
#include "tools/hostile/hostilefiles.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

const QString Vianden = QStringLiteral("Château de Vianden");

struct Case
{
    QString label;
    std::function<void(FakeWikimedia &)> arrange;
    int deadlineMs = 60'000;
};

struct Outcome
{
    double wallMs = 0, peakMib = 0;
    QString said;
};

Outcome runOnce(const Case &hostile)
{
    const WorkDir dir;
    dir.writeLines({"LUX B Château de Vianden"});
    FakeWikimedia server;
    server.addItem({QStringLiteral("Q1"), Vianden, {QStringLiteral("Q32")}, QStringLiteral("Vianden.jpg")});
    server.addSearch(Vianden, {QStringLiteral("Q1")});
    FakeWikimedia::File file;
    file.name = QStringLiteral("Vianden.jpg");
    file.size = {4000, 3000};
    server.addFile(file);
    hostile.arrange(server);

    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    TerminalConsole console(outStream, errStream, false);
    FetchSettings settings;
    settings.folder = dir.path();
    settings.services = server.services();
    settings.deadlineMs = hostile.deadlineMs;

    Outcome outcome;
    if (!resetPeakRss())
        qFatal("bench: the kernel does not let VmHWM be reset");
    const qint64 before = statusKib("VmRSS");
    QElapsedTimer timer;
    timer.start();
    fetchPhotos(settings, console);
    outcome.wallMs = msecsSince(timer);
    outcome.peakMib = double(statusKib("VmHWM") - before) / 1024;
    const qsizetype at = out.indexOf(QStringLiteral("  Château de Vianden : "));
    const qsizetype fetched = out.indexOf(QStringLiteral("Photos téléchargées"));
    outcome.said = at >= 0         ? out.mid(at + 23).section(u'\n', 0, 0)
                   : err.isEmpty() ? out.mid(fetched).section(u'\n', 0, 0)
                                   : err.section(u'\n', 0, 0);
    return outcome;
}

std::function<void(FakeWikimedia &)> fault(const char *kind, FakeWikimedia::Fault what, int count = 1)
{
    return [kind, what, count](FakeWikimedia &server) { server.addFault(QString::fromLatin1(kind), what, count); };
}

std::function<void(FakeWikimedia &)> thumbnail(const QByteArray &bytes, const char *mime = "image/jpeg")
{
    return [bytes, mime](FakeWikimedia &server) {
        FakeWikimedia::File file;
        file.name = QStringLiteral("Vianden.jpg");
        file.size = {4000, 3000};
        file.mime = QString::fromLatin1(mime);
        file.bytes = bytes;
        server.addFile(file);
    };
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("bench"));
    printMachine("Hostile answers to fetch (one castle, stand-in server on 127.0.0.1)");
    printNote(QStringLiteral("wall time of the whole run; peak: VmHWM above VmRSS before the run"));

    using F = FakeWikimedia::Fault;
    const QByteArray photo = Hostile::jpeg(patternImage({500, 375}));
    const QByteArray progressive = Hostile::flatJpeg({400, 300}, {.progressive = true});
    const QByteArray gif = greyGif(patternImage({400, 300}));
    const QList<Case> cases = {
        {QStringLiteral("normal (baseline)"), [](FakeWikimedia &) {}},
        {QStringLiteral("imageinfo announcing 600 MB"), fault("imageinfo", F::Huge)},
        {QStringLiteral("wbgetentities of 600 MB, no length"), fault("wbgetentities", F::HugeUnannounced)},
        {QStringLiteral("thumbnail of 600 MB, no length"), fault("thumb", F::HugeUnannounced)},
        {QStringLiteral("thumbnail dripping, deadline lowered to 1 s"), fault("thumb", F::Drip), 1000},
        {QStringLiteral("wbgetentities dripping, deadline lowered to 1 s"), fault("wbgetentities", F::Drip), 1000},
        {QStringLiteral("thumbnail redirected in a loop"), fault("thumb", F::Redirect, 1000)},
        {QStringLiteral("thumbnail redirected to 169.254.169.254"), fault("thumb", F::RedirectLinkLocal)},
        {QStringLiteral("thumbnail of 5000 scans"), thumbnail(Hostile::repeatLastScan(progressive, 4990))},
        {QStringLiteral("thumbnail of 150 scans"), thumbnail(Hostile::repeatLastScan(progressive, 140))},
        {QStringLiteral("thumbnail cut, end marker added"), thumbnail(Hostile::halfWithEndMarker(photo))},
        {QStringLiteral("PNG declaring 60000 × 60000"),
         thumbnail(Hostile::pngWithDeclaredSize({60000, 60000}), "image/png")},
        {QStringLiteral("GIF cut at three quarters"), thumbnail(gif.first(gif.size() * 3 / 4), "image/gif")},
    };
    for (const Case &hostile : cases) {
        const Outcome outcome = runOnce(hostile);
        std::printf("  %-48s %8.0f ms %8.1f MiB   %s\n", qPrintable(hostile.label), outcome.wallMs, outcome.peakMib,
                    qPrintable(outcome.said.left(90)));
    }
    return 0;
}
