/*
 * Prints a yes/no question on standard error and reads one line from the terminal inside a local
 * event loop, so that Ctrl+C can end the wait. An interrupt, or input that ends with nothing
 * typed, counts as no.
 */
#include "confirm.h"

#include "clicore.h"
#include "interrupt.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

bool canAsk()
{
    return isatty(STDIN_FILENO) == 1;
}

bool confirm(const QString &question)
{
    if (!canAsk())
        return false;
    const QByteArray prompt = (question + QStringLiteral(" [y/N] ")).toLocal8Bit();
    fwrite(prompt.constData(), 1, size_t(prompt.size()), stderr);
    fflush(stderr);

    QByteArray answer;
    bool done = false;
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char c = 0;
        // One byte at a time: the terminal hands over a whole line at once,
        // and nothing beyond the line may be eaten.
        while (!done && ::read(STDIN_FILENO, &c, 1) == 1) {
            // Bytes past the first 64 are read and dropped: the line is still used up, and only
            // its start decides.
            if (c == '\n')
                done = true;
            else if (answer.size() < 64)
                answer += c;
        }
        if (!done && c != '\n')
            done = true; // end of input
        loop.quit();
    });
    QObject::connect(Interrupt::instance(), &Interrupt::interrupted, &loop, &QEventLoop::quit);
    // Tested before each exec, since a quit that came before the loop runs has no effect on it.
    while (!done && !Interrupt::instance()->happened())
        loop.exec();
    if (Interrupt::instance()->happened()) {
        fputs("\n", stderr);
        return false;
    }
    const QString text = QString::fromLocal8Bit(answer).trimmed().toLower();
    return text.startsWith(QLatin1Char('y')) || text.startsWith(TachraCli::tr("y", "first letter of yes"));
}
