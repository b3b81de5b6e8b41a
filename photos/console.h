#pragma once

#include "wikimedia/duration.h"

#include <QElapsedTimer>
#include <QString>

class QJsonObject;
struct Finding;

// One step of a long run: step `number` of `total` begins, working on `current`.
struct ProgressStep
{
    qsizetype number = 0;
    qsizetype total = 0;
    QString current;
    qint64 msLeft = -1; // the time left, once a step has been timed
    // Whether a plain report (not a terminal's bar) gives the step a line of its own.
    bool lineEachStep = true;
};

// What a photo tool (fetch, import, check) says as it works, and where it hears that it should stop:
// the terminal (TerminalConsole) and the window's "Photos des châteaux" are its front ends. A tool may
// run on a thread of its own; the front end then carries what it is told across.
class Console
{
public:
    virtual ~Console() = default;

    // A line of the report, and a problem.
    virtual void line(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    virtual void progress(const ProgressStep &step) = 0;
    // How the step under way stands for now (a wait for a busy service): where the front end can, it
    // takes the place of the last such text instead of adding a line to the report.
    virtual void status(const QString &text) { line(text); }
    // Shows the last step again after a line written over it.
    virtual void redrawProgress() {}
    // Whether the user asked the work to stop; the tools stop between two steps. Safe from any thread.
    virtual bool stopRequested() const { return false; }
    // Whether the report is read in the window, where it points to its buttons instead of to commands.
    virtual bool inWindow() const { return false; }
    // A finding of the check under its section's title, and the facts of a run's end (counts, names): told
    // as well as the report's lines, for a front end that hands them to a program (`--json`).
    virtual void finding(const QString &section, const Finding &finding)
    {
        Q_UNUSED(section);
        Q_UNUSED(finding);
    }
    virtual void summary(const QJsonObject &facts) { Q_UNUSED(facts); }
};

// Progress through a long run, timed so that each step tells the time left.
class Progress
{
public:
    Progress(Console &console, qsizetype total, bool lineEachStep = true);

    // Step `done + 1` begins, working on `current`.
    void step(const QString &current);
    // Step `done + 1` needs no work: counted, not shown.
    void skip() { ++m_done; }
    // Work on `current` before step `done + 1` begins (a castle searched ahead of its photo): shown with
    // that step's number, never as a line of its own.
    void ahead(const QString &current);
    // Draws the progress again after a line written over it.
    void redraw();
    qsizetype done() const { return m_done; }

private:
    void show(qsizetype number, const QString &current, bool lineOfItsOwn);

    Console &m_console;
    qsizetype m_total;
    bool m_lineEachStep;
    qsizetype m_done = 0;
    QElapsedTimer m_clock;
};

// Words of the reports: `text` between French quotes, « text », isolated as Lcl::isolatedName says when it
// could reorder the line around it.
QString quoted(const QString &text);
QString quoted(const QByteArray &text);
// "1 photo", "3 photos": `n` and the noun that agrees with it.
QString counted(qsizetype n, const char *one, const char *many);
