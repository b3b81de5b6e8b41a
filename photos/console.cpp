#include "console.h"

#include "photos/fetchinterrupt.h"

void TerminalConsole::line(const QString &text)
{
    clearProgress();
    m_out << text << '\n';
    m_out.flush();
}

void TerminalConsole::error(const QString &text)
{
    clearProgress();
    m_err << text << '\n';
    m_err.flush();
}

void TerminalConsole::progressLine(const QString &text)
{
    if (!m_terminal)
        return;
    // Padding covers what a longer previous line left behind.
    m_out << '\r' << text.leftJustified(m_progressWidth, u' ');
    m_out.flush();
    m_progressWidth = text.size();
}

void TerminalConsole::clearProgress()
{
    if (m_progressWidth == 0)
        return;
    m_out << '\r' << QString(m_progressWidth, u' ') << '\r';
    m_out.flush();
    m_progressWidth = 0;
}

QString durationText(qint64 msec)
{
    const qint64 seconds = (msec + 999) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

Progress::Progress(Console &console, qsizetype total, bool lineEachStep)
    : m_console(console), m_total(total), m_lineEachStep(lineEachStep)
{
    m_clock.start();
}

void Progress::step(const QString &current)
{
    ProgressStep step;
    step.number = ++m_done;
    step.total = m_total;
    step.current = current;
    step.lineEachStep = m_lineEachStep;
    if (step.number > 1)
        step.msLeft = m_clock.elapsed() * (m_total - step.number + 1) / (step.number - 1);
    m_console.progress(step);
}

void Progress::redraw()
{
    m_console.redrawProgress();
}

void TerminalConsole::progress(const ProgressStep &step)
{
    const QString count = QStringLiteral("%1/%2").arg(step.number).arg(step.total);
    if (!m_terminal) {
        if (step.lineEachStep)
            line(count + u' ' + step.current);
        return;
    }
    constexpr int BarWidth = 20;
    constexpr int NameWidth = 40; // a line that wraps could no longer be rewritten in place
    const QString shown = step.current.size() > NameWidth ? step.current.first(NameWidth - 1) + u'…' : step.current;
    const qsizetype filled = step.total > 0 ? (step.number - 1) * BarWidth / step.total : 0;
    QString text =
        u'[' + QString(filled, u'#') + QString(BarWidth - filled, u' ') + QStringLiteral("] ") + count + u' ' + shown;
    if (step.msLeft >= 0)
        text += QStringLiteral(", %1 restantes").arg(durationText(step.msLeft));
    m_bar = text;
    progressLine(text);
}

void TerminalConsole::redrawProgress()
{
    if (m_terminal && !m_bar.isEmpty())
        progressLine(m_bar);
}

bool TerminalConsole::stopRequested() const
{
    return InterruptWatcher::pending();
}

QString quoted(const QString &text)
{
    return QStringLiteral("« %1 »").arg(text);
}

QString quoted(const QByteArray &text)
{
    return quoted(QString::fromUtf8(text));
}

QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n <= 1 ? one : many));
}
