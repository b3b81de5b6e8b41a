#pragma once

#include "photos/folderstate.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// Runs one photo tool (fetch, import or check) in a `tourelix-photos` child process, then reads the
// folder's state there too (`list`), so that the window goes on answering while photos arrive and never
// waits on a file; turns the child's JSON lines into signals.
class PhotoWork : public QObject
{
    Q_OBJECT

public:
    // `program`: the tourelix-photos to run.
    explicit PhotoWork(const QString &program, QObject *parent = nullptr);
    // A child still running is asked to stop, and ended a moment later if it has not; nothing waits for it.
    ~PhotoWork() override;

    bool isRunning() const { return m_process != nullptr; }
    // Runs `tourelix-photos` with `arguments` and --json --window (none: the folder is only read), then
    // reads the state of `folder`, which `folderRead` brings; one at a time (does nothing while one runs).
    void start(const QStringList &arguments, const QString &folder);
    // Asks the tool to stop between two steps, as Ctrl+C does (SIGINT); `finished` follows.
    void requestStop();
    bool isStopping() const { return m_stopping; }

    // Where the window finds tourelix-photos: beside the program that runs, in a build tree as installed.
    static QString besideProgram();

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
    void launch(const QStringList &arguments);
    void readOutput();
    void readEvent(const QByteArray &json);
    void processEnded();
    void runEnded(const QString &failure);
    void listEnded(const QString &failure);
    QString missingProgram() const;
    QString childFailure() const;

    QString m_program;
    QString m_folder;
    QProcess *m_process = nullptr;
    bool m_listing = false; // the child reads the folder's state
    bool m_stopping = false;
    bool m_ended = false; // the child's last line came
    QByteArray m_pending; // the start of a line not yet whole
    QByteArray m_errors;  // what the child wrote on its standard error, its last bytes
    FolderState m_state;
};
