#include "photowork.h"

#include "lcl/error.h"
#include "photos/console.h"

#include <QThread>

// The window's front end: what the tool says becomes signals, delivered on the window's thread.
class PhotoWork::WindowConsole final : public Console
{
public:
    explicit WindowConsole(PhotoWork &work) : m_work(work) {}

    void line(const QString &text) override { emit m_work.line(text); }
    void error(const QString &text) override { emit m_work.error(text); }
    void progress(const ProgressStep &step) override
    {
        emit m_work.progressed(step.number, step.total, step.current, step.msLeft);
    }
    void status(const QString &text) override { emit m_work.status(text); }
    bool stopRequested() const override { return m_work.m_stop; }
    bool inWindow() const override { return true; }

private:
    PhotoWork &m_work;
};

PhotoWork::PhotoWork(QObject *parent) : QObject(parent) {}

PhotoWork::~PhotoWork()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
}

void PhotoWork::start(Task task)
{
    if (m_thread)
        return;
    m_stop = false;
    m_thread.reset(QThread::create([this, task = std::move(task)] {
        WindowConsole console(*this);
        // Nothing may leave the thread: what went wrong is said like any other failure.
        try {
            task(console);
        } catch (const Error &e) {
            console.error(e.message());
        } catch (const std::exception &e) {
            console.error(QStringLiteral("Erreur inattendue : %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            console.error(QStringLiteral("Erreur inattendue."));
        }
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
