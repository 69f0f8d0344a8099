#pragma once

#include <QElapsedTimer>
#include <QString>

// Progress of a flash on standard error. On a terminal one line keeps being
// rewritten with the percentage, the speed and the time left; anywhere else
// (a log file, a pipe) a plain line every 10 %, so that logs stay readable.
class FlashProgress
{
public:
    enum Mode {
        Plain,    // a line every 10 % on standard error
        Terminal, // one line rewritten on standard error
        Json,     // JSON Lines on standard output: {"phase", "percent", "bytes"}
        Silent,   // nothing (--quiet)
    };
    FlashProgress(qint64 imageBytes, bool terminal);
    FlashProgress(qint64 imageBytes, Mode mode);

    // One JSON progress line, as Json mode prints them.
    static void printPhase(const QString &phase, int percent, qint64 bytes);

    // A stage of the flash in the worker's words ("Erasing...").
    void stage(const QString &text);
    // One tick of the erase (the worker reports no percentage for it): a
    // dot after the stage on a terminal, as the updater's log shows it.
    void erasing();
    void update(int percent);
    // Ends the updating line, if one is shown.
    void finish();

    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

    // The updating line's text for percent, as the updater's progress bar reads.
    static QString lineText(int percent, qint64 imageBytes, qint64 elapsedMs);

private:
    qint64 m_bytes;
    bool m_terminal;
    Mode m_mode;
    bool m_eraseOpen = false; // Json: the erase has been announced, not ended
    bool m_lineOpen = false;
    bool m_stageOpen = false; // a stage text waits for its dots
    int m_lastStep = -1;
    int m_lastPercent = -1;
    QElapsedTimer m_clock;
};
