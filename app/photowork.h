#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class Console;
class QThread;

// Runs one photo tool (fetch, import or check) on a thread of its own, so that the window goes on
// answering while photos arrive, and carries what the tool says to the window as signals.
class PhotoWork : public QObject
{
    Q_OBJECT

public:
    // The tool, run on the work's thread with the work's Console; it returns its exit code, which the
    // report already tells.
    using Task = std::function<int(Console &console)>;

    explicit PhotoWork(QObject *parent = nullptr);
    // Asks the tool to stop and waits for it: it stops between two steps, so nothing is left half written.
    ~PhotoWork() override;

    bool isRunning() const { return m_thread != nullptr; }
    // Starts `task`; one at a time (does nothing while one runs).
    void start(Task task);
    // Asks the tool to stop between two steps; `finished` follows.
    void requestStop() { m_stop = true; }
    bool isStopping() const { return m_stop; }

signals:
    void line(const QString &text);
    void error(const QString &text);
    // Step `number` of `total` begins on `current`; `msLeft` < 0 until it can be told.
    void progressed(qint64 number, qint64 total, const QString &current, qint64 msLeft);
    // How the step under way stands for now (a wait), in place of the last such text.
    void status(const QString &text);
    void finished();

private:
    class WindowConsole;

    void threadEnded();

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop = false;
};
