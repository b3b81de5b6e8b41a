#pragma once

#include "photos/console.h"

#include <QString>
#include <QTextStream>

// The command's front end: the report on one stream, the errors on another. On a terminal the progress
// is a bar rewritten in place; elsewhere each step that asks for it is a plain line. Names are shown
// isolated (Lcl::isolatedName), so that none reorders the line around it. Ctrl+C and SIGTERM
// ask to stop while an InterruptWatcher lives.
class TerminalConsole final : public Console
{
public:
    TerminalConsole(QTextStream &out, QTextStream &err, bool terminal) : m_out(out), m_err(err), m_terminal(terminal) {}

    void line(const QString &text) override;
    void error(const QString &text) override;
    void progress(const ProgressStep &step) override;
    // On a terminal, drawn after the bar in place of the step's name, until the next step.
    void status(const QString &text) override;
    void redrawProgress() override;
    bool stopRequested() const override;

private:
    // Rewrites the progress line in place; line() and error() clear it first.
    void progressLine(const QString &text);
    void clearProgress();

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_terminal;
    qsizetype m_progressWidth = 0;
    QString m_bar;   // as last drawn
    QString m_count; // the bar and the count of the last step, without its name
};
