#pragma once

#include "photos/folderstate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Console;
class QThread;

// Runs one photo tool (fetch, import or check) on a thread of its own, then reads the folder's state there
// too, so that the window goes on answering while photos arrive and never waits on a file; carries what the
// tool says to the window as signals.
class PhotoWork : public QObject
{
    Q_OBJECT

public:
    // The tool, run on the work's thread with the work's Console; it returns its exit code, which the
    // report already tells.
    using Task = std::function<int(Console &console)>;

    explicit PhotoWork(QObject *parent = nullptr);
    // Asks the tool to stop and waits for it, half a second at most: it stops between two steps, so
    // nothing is left half written. One held longer by a call the system does not end (a read on a
    // stalled network mount) is left behind: nothing it does reaches this object again.
    ~PhotoWork() override;

    bool isRunning() const { return m_thread != nullptr; }
    // Runs `task` (none: the folder is only read), then reads the state of `folder`, which `folderRead`
    // brings; one at a time (does nothing while one runs).
    void start(Task task, const QString &folder);
    // Asks the tool to stop between two steps; `finished` follows.
    void requestStop();
    bool isStopping() const;
    // Whether a work was left behind still running: the process should then end without tearing down
    // what that thread may still use.
    static bool leftBehind();

signals:
    void line(const QString &text);
    void error(const QString &text);
    // Step `number` of `total` begins on `current`; `msLeft` < 0 until it can be told.
    void progressed(qint64 number, qint64 total, const QString &current, qint64 msLeft);
    void folderRead(const FolderState &state);
    // How the step under way stands for now (a wait), in place of the last such text.
    void status(const QString &text);
    void finished();

private:
    struct Shared;
    class WindowConsole;

    void threadEnded();

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<Shared> m_shared; // with the thread, which may outlive this object
};
