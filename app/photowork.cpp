#include "photowork.h"

#include "photos/jsonreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <utility>

namespace {

// A child asked to stop by a closing window ends on its own within a second (its own watchdog says so);
// one that has not by then is killed.
constexpr int KillAfterMs = 3000;
// The longest line read from the child, and how much of its standard error is kept to be shown.
constexpr qsizetype MaxLine = 4 << 20;
constexpr qsizetype KeptErrors = 16 << 10;

// Asks a child to stop as Ctrl+C does. A child not yet started has no id: signalling id 0 would
// signal this program's whole group.
void interrupt(QProcess &child)
{
    if (const qint64 id = child.processId(); id > 0)
        ::kill(pid_t(id), SIGINT);
}

} // namespace

PhotoWork::PhotoWork(const QString &program, QObject *parent) : QObject(parent), m_program(program) {}

PhotoWork::~PhotoWork()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // Nothing waits for the child: it goes on alone until it ends, between two steps, and nothing it still
    // says reaches this object. The application outlives it, and kills it at the latest when it ends.
    QProcess *child = m_process;
    child->disconnect(this);
    child->setParent(QCoreApplication::instance());
    connect(child, &QProcess::finished, child, &QObject::deleteLater);
    if (child->processId() > 0) {
        interrupt(*child);
        QTimer::singleShot(KillAfterMs, child, &QProcess::kill);
    } else {
        child->kill();
    }
}

QString PhotoWork::besideProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tourelix-photos"));
}

void PhotoWork::start(const QStringList &arguments, const QString &folder)
{
    if (m_process)
        return;
    m_folder = folder;
    m_stopping = false;
    m_listing = arguments.isEmpty();
    if (m_listing)
        launch({QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("--"), folder});
    else
        launch(arguments);
}

void PhotoWork::launch(const QStringList &arguments)
{
    m_ended = false;
    m_pending.clear();
    m_errors.clear();
    m_state = FolderState();
    m_process = new QProcess(this);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &PhotoWork::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        m_errors += m_process->readAllStandardError();
        m_errors = m_errors.right(KeptErrors);
    });
    connect(m_process, &QProcess::started, this, [this] {
        if (m_stopping && !m_listing)
            interrupt(*m_process);
    });
    connect(m_process, &QProcess::finished, this, &PhotoWork::processEnded);
    // A child that never started sends no `finished`.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    if (!QFileInfo(m_program).isExecutable()) {
        QMetaObject::invokeMethod(this, &PhotoWork::processEnded, Qt::QueuedConnection);
        return;
    }
    QStringList full = arguments;
    if (!m_listing) {
        full.insert(1, QStringLiteral("--window"));
        full.insert(1, QStringLiteral("--json"));
    }
    m_process->start(m_program, full, QIODevice::ReadOnly);
}

void PhotoWork::requestStop()
{
    m_stopping = true;
    if (m_process && !m_listing)
        interrupt(*m_process);
}

void PhotoWork::readOutput()
{
    m_pending += m_process->readAllStandardOutput();
    qsizetype begin = 0;
    for (qsizetype end; (end = m_pending.indexOf('\n', begin)) >= 0; begin = end + 1)
        readEvent(m_pending.sliced(begin, end - begin));
    m_pending.remove(0, begin);
    if (m_pending.size() > MaxLine) {
        emit error(QStringLiteral("tourelix-photos a écrit une ligne de plus de %1 Mio : elle est laissée de côté.")
                       .arg(MaxLine >> 20));
        m_pending.clear();
    }
}

void PhotoWork::readEvent(const QByteArray &json)
{
    QString why;
    const std::optional<QJsonObject> event = JsonReport::read(json, &why);
    if (!event) {
        emit error(QStringLiteral("tourelix-photos a écrit une ligne illisible (%1).").arg(why));
        return;
    }
    const QString kind = event->value(QStringLiteral("event")).toString();
    const QString text = event->value(QStringLiteral("text")).toString();
    if (kind == u"end") {
        m_ended = true;
        if (m_listing)
            JsonReport::readFolderFacts(event->value(QStringLiteral("summary")).toObject(), m_state);
    } else if (kind == u"castle") {
        m_state.castles.append(JsonReport::castleOf(*event));
    } else if (m_listing) {
        return; // a reading of the folder reports nothing but the folder
    } else if (kind == u"line") {
        emit line(text);
    } else if (kind == u"error") {
        emit error(text);
    } else if (kind == u"status") {
        emit status(text);
    } else if (kind == u"step") {
        const ProgressStep step = JsonReport::stepOf(*event);
        emit progressed(step.number, step.total, step.current, step.msLeft);
    }
}

void PhotoWork::processEnded()
{
    if (!m_process)
        return;
    if (m_process->isOpen()) {
        readOutput();
        if (!m_pending.isEmpty())
            readEvent(std::exchange(m_pending, {}));
        m_errors += m_process->readAllStandardError();
    }
    QString failure;
    if (!QFileInfo(m_program).isExecutable())
        failure = missingProgram();
    else if (!m_ended)
        failure = childFailure();
    m_process->deleteLater();
    m_process = nullptr;
    if (m_listing)
        listEnded(failure);
    else
        runEnded(failure);
}

QString PhotoWork::missingProgram() const
{
    return QStringLiteral("Le programme tourelix-photos, qui télécharge, importe et vérifie les photos, est "
                          "introuvable à côté de Tourelix (%1). Réinstallez Tourelix.")
        .arg(QDir::toNativeSeparators(m_program));
}

QString PhotoWork::childFailure() const
{
    QString text = QString::fromUtf8(m_errors).trimmed();
    if (!text.isEmpty())
        text += u'\n';
    if (m_stopping)
        return text + QStringLiteral("Interrompu.");
    if (m_process->error() == QProcess::FailedToStart)
        return text +
               QStringLiteral("tourelix-photos n'a pu être lancé (%1).").arg(QDir::toNativeSeparators(m_program));
    return text + QStringLiteral("tourelix-photos s'est arrêté avant la fin de son travail.");
}

void PhotoWork::runEnded(const QString &failure)
{
    if (!failure.isEmpty())
        emit error(failure);
    // The folder is read again after the run, whatever became of it.
    m_listing = true;
    launch({QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("--"), m_folder});
}

void PhotoWork::listEnded(const QString &failure)
{
    if (!failure.isEmpty()) {
        // Nothing listed: the summary says why, where a catalogue that cannot be read is named.
        m_state = FolderState();
        m_state.folder = m_folder;
        m_state.catalogueError = failure;
    }
    emit folderRead(m_state);
    m_stopping = false;
    emit finished();
}
