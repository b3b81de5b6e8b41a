#include "console.h"

void Console::line(const QString &text)
{
    clearProgress();
    m_out << text << '\n';
    m_out.flush();
}

void Console::error(const QString &text)
{
    clearProgress();
    m_err << text << '\n';
    m_err.flush();
}

void Console::progressLine(const QString &text)
{
    if (!m_terminal)
        return;
    // Padding covers what a longer previous line left behind.
    m_out << '\r' << text.leftJustified(m_progressWidth, u' ');
    m_out.flush();
    m_progressWidth = text.size();
}

void Console::clearProgress()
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

Progress::Progress(Console &console, qsizetype total) : m_console(console), m_total(total)
{
    m_clock.start();
}

void Progress::step(const QString &current)
{
    const qsizetype number = ++m_done;
    const QString count = QStringLiteral("%1/%2").arg(number).arg(m_total);
    if (!m_console.isTerminal()) {
        m_console.line(count + u' ' + current);
        return;
    }
    constexpr int BarWidth = 20;
    constexpr int NameWidth = 40; // a line that wraps could no longer be rewritten in place
    const QString shown = current.size() > NameWidth ? current.first(NameWidth - 1) + u'…' : current;
    const qsizetype filled = m_total > 0 ? (number - 1) * BarWidth / m_total : 0;
    QString text =
        u'[' + QString(filled, u'#') + QString(BarWidth - filled, u' ') + QStringLiteral("] ") + count + u' ' + shown;
    if (number > 1) {
        const qint64 left = m_clock.elapsed() * (m_total - number + 1) / (number - 1);
        text += QStringLiteral(", %1 restantes").arg(durationText(left));
    }
    m_bar = text;
    m_console.progressLine(text);
}

void Progress::redraw()
{
    if (m_console.isTerminal() && !m_bar.isEmpty())
        m_console.progressLine(m_bar);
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
