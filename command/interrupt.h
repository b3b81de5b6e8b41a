#pragma once

#include <QObject>

class QSocketNotifier;

// Turns Ctrl+C (SIGINT) and SIGTERM into a Qt signal for as long as it lives, so that the command
// stops between two steps instead of dying in the middle of a write. The signal handler only writes
// a byte to a pipe; the event loop reads it.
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
    QSocketNotifier *m_notifier = nullptr;
};
