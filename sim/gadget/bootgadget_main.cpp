// tachra2-gadget-boot --ffs DIR --dump DIR [--device ENTRY] [--unbind-at OFFSET --udc FILE]
//
// Serves the simulated USB bootloader on a mounted FunctionFS instance.
// ENTRY configures the device as one TACHRA2_FAKEUSB entry does for the
// fake library ("fast=1,failat=4096"). Prints "ready" once the descriptors
// are in (bind the UDC then); SIGUSR1 dumps image and state into the dump
// folder, SIGTERM dumps and ends.
#include "bootgadget.h"
#include "fakeusb_model.h"

#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <pthread.h>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: tachra2-gadget-boot --ffs DIR --dump DIR [--device ENTRY] "
                           "[--unbind-at OFFSET --udc FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    BootGadget::Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc)
            return usage();
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (arg == QLatin1String("--ffs"))
            options.ffsFolder = value;
        else if (arg == QLatin1String("--dump"))
            options.dumpFolder = value;
        else if (arg == QLatin1String("--device"))
            options.device = fakeusb::parseConfig(value);
        else if (arg == QLatin1String("--unbind-at"))
            options.unbindAt = value.toLongLong(nullptr, 0);
        else if (arg == QLatin1String("--udc"))
            options.udcFile = value;
        else
            return usage();
    }
    if (options.ffsFolder.isEmpty() || options.dumpFolder.isEmpty() ||
        (options.unbindAt >= 0 && options.udcFile.isEmpty()))
        return usage();

    // Blocked before any thread starts, so that only the sigwait below sees them.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGUSR1);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    BootGadget gadget(options);
    if (!gadget.start())
        return 1;
    gadget.run();
    QTextStream out(stdout);
    out << "ready\n";
    out.flush();
    for (;;) {
        int sig = 0;
        if (sigwait(&handled, &sig) != 0)
            continue;
        gadget.dump();
        if (sig != SIGUSR1)
            return 0;
    }
}
