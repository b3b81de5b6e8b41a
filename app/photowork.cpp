#include "photowork.h"

#include "lcl/error.h"
#include "photos/console.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Closing the window waits this long for a tool to stop: the program ends within a second.
constexpr std::chrono::milliseconds StopWait(500);

std::atomic<bool> anyLeftBehind = false;

} // namespace

// What the thread and the object share: the thread speaks to the object only through it, and only while
// the object has not left it behind.
struct PhotoWork::Shared
{
    std::mutex mutex;
    PhotoWork *work = nullptr; // null once left behind
    std::atomic<bool> stop = false;
    std::condition_variable ended;
    bool done = false;

    template<typename Say> void tell(Say &&say)
    {
        const std::lock_guard lock(mutex);
        if (work)
            say(*work);
    }
};

// The window's front end: what the tool says becomes signals, delivered on the window's thread.
class PhotoWork::WindowConsole final : public Console
{
public:
    explicit WindowConsole(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    void line(const QString &text) override
    {
        m_shared->tell([&text](PhotoWork &work) { emit work.line(text); });
    }
    void error(const QString &text) override
    {
        m_shared->tell([&text](PhotoWork &work) { emit work.error(text); });
    }
    void progress(const ProgressStep &step) override
    {
        m_shared->tell(
            [&step](PhotoWork &work) { emit work.progressed(step.number, step.total, step.current, step.msLeft); });
    }
    void status(const QString &text) override
    {
        m_shared->tell([&text](PhotoWork &work) { emit work.status(text); });
    }
    bool stopRequested() const override { return m_shared->stop; }
    bool inWindow() const override { return true; }

private:
    std::shared_ptr<Shared> m_shared;
};

PhotoWork::PhotoWork(QObject *parent) : QObject(parent) {}

PhotoWork::~PhotoWork()
{
    if (!m_thread)
        return;
    m_shared->stop = true;
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->ended.wait_for(lock, StopWait, [this] { return m_shared->done; })) {
        lock.unlock();
        m_thread->wait(); // only its return is left
        return;
    }
    m_shared->work = nullptr;
    lock.unlock();
    // A QThread may not be destroyed while its thread runs: it goes once the thread ends, if ever.
    QThread *thread = m_thread.release();
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    anyLeftBehind = true;
}

bool PhotoWork::leftBehind()
{
    return anyLeftBehind;
}

void PhotoWork::requestStop()
{
    if (m_shared)
        m_shared->stop = true;
}

bool PhotoWork::isStopping() const
{
    return m_shared && m_shared->stop;
}

void PhotoWork::start(Task task, const QString &folder)
{
    if (m_thread)
        return;
    m_shared = std::make_shared<Shared>();
    m_shared->work = this;
    m_thread.reset(QThread::create([shared = m_shared, task = std::move(task), folder] {
        WindowConsole console(shared);
        // Nothing may leave the thread: what went wrong is said like any other failure.
        try {
            if (task)
                task(console);
            FolderState state = readFolderState(folder);
            shared->tell([&state](PhotoWork &work) { emit work.folderRead(state); });
        } catch (const Error &e) {
            console.error(e.message());
        } catch (const std::exception &e) {
            console.error(QStringLiteral("Erreur inattendue : %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            console.error(QStringLiteral("Erreur inattendue."));
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->done = true;
        }
        shared->ended.notify_all();
    }));
    m_thread->setObjectName(QStringLiteral("PhotoWork"));
    // Queued to this object's thread: the signals the tool sent are delivered first.
    connect(m_thread.get(), &QThread::finished, this, &PhotoWork::threadEnded);
    m_thread->start();
}

void PhotoWork::threadEnded()
{
    m_thread->wait(); // finished is sent just before the thread ends
    m_thread.reset();
    emit finished();
}
