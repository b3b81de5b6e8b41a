#include "console.h"

#include "lcl/error.h"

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
    show(++m_done, current, m_lineEachStep);
}

void Progress::ahead(const QString &current)
{
    show(m_done + 1, current, false);
}

void Progress::show(qsizetype number, const QString &current, bool lineOfItsOwn)
{
    ProgressStep step;
    step.number = number;
    step.total = m_total;
    step.current = current;
    step.lineEachStep = lineOfItsOwn;
    if (step.number > 1)
        step.msLeft = m_clock.elapsed() * (m_total - step.number + 1) / (step.number - 1);
    m_console.progress(step);
}

void Progress::redraw()
{
    m_console.redrawProgress();
}

QString quoted(const QString &text)
{
    return QStringLiteral("« %1 »").arg(Lcl::isolatedName(text));
}

QString quoted(const QByteArray &text)
{
    return quoted(QString::fromUtf8(text));
}

QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n <= 1 ? one : many));
}
