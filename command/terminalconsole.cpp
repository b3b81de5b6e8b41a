#include "terminalconsole.h"

#include "interrupt.h"
#include "lcl/error.h"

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

void TerminalConsole::progress(const ProgressStep &step)
{
    const QString count = QStringLiteral("%1/%2").arg(step.number).arg(step.total);
    if (!m_terminal) {
        if (step.lineEachStep)
            line(count + u' ' + Lcl::isolatedName(step.current));
        return;
    }
    constexpr int BarWidth = 20;
    constexpr int NameWidth = 40; // a line that wraps could no longer be rewritten in place
    const QString shown =
        Lcl::isolatedName(step.current.size() > NameWidth ? step.current.first(NameWidth - 1) + u'…' : step.current);
    const qsizetype filled = step.total > 0 ? (step.number - 1) * BarWidth / step.total : 0;
    m_count = u'[' + QString(filled, u'#') + QString(BarWidth - filled, u' ') + QStringLiteral("] ") + count;
    QString text = m_count + u' ' + shown;
    if (step.msLeft >= 0)
        text += QStringLiteral(", %1 restantes").arg(durationText(step.msLeft));
    m_bar = text;
    progressLine(text);
}

void TerminalConsole::status(const QString &text)
{
    if (!m_terminal) {
        line(text);
        return;
    }
    progressLine(m_count.isEmpty() ? text : m_count + u' ' + text);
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
