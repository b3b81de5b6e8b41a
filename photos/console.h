#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

// Where the companion command writes: its report on one stream, its errors on another. On a
// terminal it may draw a progress line that it rewrites in place; elsewhere it writes plain lines.
class Console
{
public:
    Console(QTextStream &out, QTextStream &err, bool terminal) : m_out(out), m_err(err), m_terminal(terminal) {}

    void line(const QString &text);
    void error(const QString &text);
    bool isTerminal() const { return m_terminal; }

    // Rewrites the progress line in place (a terminal only); line() and error() clear it first.
    void progressLine(const QString &text);

private:
    void clearProgress();

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_terminal;
    qsizetype m_progressWidth = 0;
};

// Progress through a long run: "12/163 Château de Vianden, 1 min 20 s restantes" drawn as a bar on a
// terminal, and one plain line per step elsewhere.
class Progress
{
public:
    Progress(Console &console, qsizetype total);

    // Step `done + 1` begins, working on `current`.
    void step(const QString &current);
    // Draws the bar again after a line written over it (a terminal only).
    void redraw();
    qsizetype done() const { return m_done; }

private:
    Console &m_console;
    qsizetype m_total;
    qsizetype m_done = 0;
    QElapsedTimer m_clock;
    QString m_bar; // as last drawn
};

// "1 min 20 s", "45 s": a duration as the progress line shows it.
QString durationText(qint64 msec);

// Words of the reports: `text` between French quotes, « text ».
QString quoted(const QString &text);
QString quoted(const QByteArray &text);
// "1 photo", "3 photos": `n` and the noun that agrees with it.
QString counted(qsizetype n, const char *one, const char *many);
