/*
 * Turns a flash's stage texts, erase ticks and percentages into the output form fixed at
 * construction. A flash runs through stage(), erasing() while the erase lasts, update() with the
 * percentages, and finish(). Two flags remember that a terminal line still lacks its newline, so
 * that the next text does not run into it; the last percentage and step keep repeats from being
 * printed.
 */
#include "progress.h"

#include "clicore.h"
#include "flashrate.h"

#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace {

void writeErr(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // Dots and the rewritten line end without a newline; the flush makes them show at once.
    fflush(stderr);
}

} // namespace

FlashProgress::FlashProgress(qint64 imageBytes, bool terminal)
    : m_bytes(imageBytes), m_terminal(terminal), m_mode(terminal ? Terminal : Plain)
{}

FlashProgress::FlashProgress(qint64 imageBytes, Mode mode)
    : m_bytes(imageBytes), m_terminal(mode == Terminal), m_mode(mode)
{}

void FlashProgress::printPhase(const QString &phase, int percent, qint64 bytes)
{
    cli::printJson(QJsonObject{{QStringLiteral("phase"), phase},
                               {QStringLiteral("percent"), percent},
                               {QStringLiteral("bytes"), double(bytes)}});
}

bool FlashProgress::stderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

QString FlashProgress::lineText(int percent, qint64 imageBytes, qint64 elapsedMs)
{
    QString text = flashrate::progressFormat(percent, imageBytes, elapsedMs);
    // %p is the placeholder a QProgressBar fills in by itself; without one it is replaced here.
    return text.replace(QLatin1String("%p"), QString::number(percent));
}

void FlashProgress::stage(const QString &text)
{
    if (m_mode == Silent)
        return;
    if (m_mode == Json) {
        // The first stage a flash announces is its erase.
        if (!m_eraseOpen && m_lastPercent < 0) {
            // m_lastPercent is -1 until the first update(), so a stage announced during the
            // writing opens no second erase.
            m_eraseOpen = true;
            printPhase(QStringLiteral("erase"), 0, 0);
        }
        return;
    }
    finish();
    writeErr(cli::shown(text));
    if (m_terminal)
        m_stageOpen = true;
    else
        writeErr(QStringLiteral("\n"));
}

void FlashProgress::erasing()
{
    if (m_mode == Silent || m_mode == Json)
        return;
    if (m_stageOpen)
        writeErr(QStringLiteral("."));
}

void FlashProgress::update(int percent)
{
    percent = qBound(0, percent, 100);
    if (m_mode == Silent)
        return;
    if (m_mode == Json) {
        // The first percentage is what tells that the erase is over, so its closing line is
        // printed here.
        if (m_eraseOpen) {
            m_eraseOpen = false;
            printPhase(QStringLiteral("erase"), 100, m_bytes);
        }
        if (percent == m_lastPercent)
            return;
        m_lastPercent = percent;
        // Multiplying first matters in integers: 50000 bytes at 30 % give 15000, whereas 30 / 100
        // would be 0.
        printPhase(QStringLiteral("write"), percent, m_bytes * percent / 100);
        return;
    }
    if (m_stageOpen) {
        writeErr(QStringLiteral("\n"));
        m_stageOpen = false;
    }
    // A report of 0 restarts the clock, so the time before the writing does not lower the rate.
    if (!m_clock.isValid() || percent == 0)
        m_clock.start();
    if (m_terminal) {
        // The rate moves with every report; the line moves with the percentage.
        if (percent == m_lastPercent)
            return;
        m_lastPercent = percent;
        // Back to the line's start and cleared to its end, so a shorter text
        // leaves nothing of the longer one before it.
        writeErr(QStringLiteral("\r\x1b[K") +
                 TachraCli::tr("Writing %1").arg(lineText(percent, m_bytes, m_clock.elapsed())));
        m_lineOpen = true;
        return;
    }
    // 37 % is step 3 and prints 30 %; a jump from 8 to 25 prints only 20 %.
    const int step = percent / 10;
    if (step == m_lastStep)
        return;
    m_lastStep = step;
    writeErr(TachraCli::tr("Writing %1").arg(QStringLiteral("%1%").arg(step * 10)) + QLatin1Char('\n'));
}

void FlashProgress::finish()
{
    if (m_lineOpen || m_stageOpen)
        writeErr(QStringLiteral("\n"));
    // With both flags cleared, a second call writes nothing.
    m_lineOpen = false;
    m_stageOpen = false;
}
