#pragma once

#include <QObject>

#include <condition_variable>
#include <mutex>
#include <thread>

class QSocketNotifier;

// Turns Ctrl+C (SIGINT) and SIGTERM into a Qt signal for as long as it lives, so that the command
// stops between two steps instead of dying in the middle of a write. The signal handler only writes
// a byte to a pipe; the event loop reads it. A command still there a second after the signal is held
// by a call the system does not end (a read on a stalled network mount, a write to a pipe nobody
// reads): the process then ends at once with the code of an interrupted command. Every file is written
// aside and renamed, so none is left half written.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    // Whether a signal came since the watcher was made, even one the event loop has not yet seen (during
    // a long decode).
    static bool pending();

signals:
    void interrupted();

private:
    void watch();

    QSocketNotifier *m_notifier = nullptr;
    std::thread m_deadline; // ends the process when the command outlives a signal too long
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};
