#pragma once

#include "tests/fixture.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TfTourelix;

namespace Bench {

// Before QApplication exists: the benchmarks drive the real form without a display.
void useOffscreenPlatform();

// One line of machine facts (CPU, cores, load), so that figures from different runs can be told apart.
void printMachine(const char *benchmark);

double median(QList<double> values);
double msecsSince(const QElapsedTimer &timer);

// "  label   ours 12.3 ms   baseline 45.6 ms   ratio 0.27" with the ratio ours / baseline.
void printRow(const QString &label, double ours, double baseline, const char *unit, int decimals = 2);
void printNote(const QString &text);

// Fields of /proc/self/status in KiB (VmRSS, VmHWM), or -1.
qint64 statusKib(const char *field);
// Sets VmHWM back to the current RSS, so that the next peak is that of what follows; false if the kernel refuses.
bool resetPeakRss();

// Benchmark data that is slow to make lives here, next to the build, and is reused by later runs.
QString cacheDir();
QString demoDir();
QString dataDir();

// Distinct JPEG photos of the given size, painted once and cached: `count` files named <prefix>-<n>.jpg.
QStringList cachedPhotos(const QString &prefix, QSize size, int count, int quality, bool grain);

// `count` Luxembourg castles in the working directory `dir`; their photos are links to `photos`, used in turn.
void writeLuxembourg(const WorkDir &dir, int count, const QStringList &photos);

// Counts the paint events a widget receives. processEvents() returns only after the paint it
// delivered is done and flushed, so a count seen there is a picture on screen.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget);
    int count() const { return m_count; }
    std::function<void()> onPaint; // as the paint event arrives

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_count = 0;
};

// Shows the form and waits until it is painted once.
void showAndWait(TfTourelix &form);
// Runs the events until the photo control has been painted again (the click's result is on screen).
void waitForPaint(const PaintCounter &counter, int before);

} // namespace Bench
