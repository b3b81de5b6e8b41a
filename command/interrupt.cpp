#include "interrupt.h"

#include "photos/exitcode.h"

#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How long a command may go on after a signal: it stops between two steps, which takes far less.
constexpr std::chrono::seconds Grace(1);

int pipeEnds[2] = {-1, -1};
int deadlineEnds[2] = {-1, -1}; // a signal ('s') or the watcher's end ('q') for its deadline thread
volatile std::sig_atomic_t received = 0;
struct sigaction previousInt, previousTerm;

void onSignal(int)
{
    received = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    const char signalled = 's';
    [[maybe_unused]] const ssize_t told = ::write(deadlineEnds[1], &signalled, 1);
    errno = saved;
}

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent) : QObject(parent)
{
    if (pipeEnds[0] != -1 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one watcher at a time; without one the default handling stays
    if (::pipe2(deadlineEnds, O_CLOEXEC) != 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    // The handler never waits on its pipe; the thread does on its end.
    ::fcntl(deadlineEnds[1], F_SETFL, ::fcntl(deadlineEnds[1], F_GETFL) | O_NONBLOCK);
    m_deadline = std::thread([this] { watch(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    received = 0;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        emit interrupted();
    });
}

void InterruptWatcher::watch()
{
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(deadlineEnds[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == 'q')
            return;
        std::unique_lock lock(m_mutex);
        if (m_ended.wait_for(lock, Grace, [this] { return m_done; }))
            return;
        static const char message[] = "Interrompu : une lecture ou une écriture ne répond pas, arrêt immédiat.\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(ExitCode::Interrupted);
    }
}

bool InterruptWatcher::pending()
{
    return pipeEnds[0] != -1 && received != 0;
}

InterruptWatcher::~InterruptWatcher()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_one();
    const char quit = 'q';
    [[maybe_unused]] const ssize_t written = ::write(deadlineEnds[1], &quit, 1);
    m_deadline.join();
    ::close(deadlineEnds[0]);
    ::close(deadlineEnds[1]);
    deadlineEnds[0] = deadlineEnds[1] = -1;
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
