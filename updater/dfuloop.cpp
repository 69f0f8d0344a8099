#include "dfuloop.h"

#include "runmode.h"

int runDfuLoop(const QString &transport, const QStringList &products)
{
    // The updater window is not built yet: leave the program.
    Q_UNUSED(transport)
    Q_UNUSED(products)
    return Exit;
}
