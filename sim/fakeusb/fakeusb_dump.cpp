// Preloaded under a real program, the fake's devices vanish with the
// process; a test that wants to see what was written to them names a folder
// in TACHRA2_FAKEUSB_DUMP. At exit each device leaves there
//     <index>.image   its image bytes
//     <index>.state   "erases N", "configerases N" and "reboots a,b,..." lines
#include "fakeusb_model.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

struct DumpAtExit
{
    ~DumpAtExit()
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("TACHRA2_FAKEUSB_DUMP"));
        if (folder.isEmpty())
            return;
        fakeusb::Model &m = fakeusb::model();
        QMutexLocker lock(&m.mutex);
        for (size_t i = 0; i < m.devices.size(); ++i) {
            const FakeUsbState &s = m.devices[i].state;
            QFile image(QDir(folder).filePath(QStringLiteral("%1.image").arg(i)));
            if (image.open(QIODevice::WriteOnly))
                image.write(s.image);
            QStringList reboots;
            for (int r : s.reboots)
                reboots << QString::number(r);
            QFile state(QDir(folder).filePath(QStringLiteral("%1.state").arg(i)));
            if (state.open(QIODevice::WriteOnly))
                state.write(QStringLiteral("erases %1\nconfigerases %2\nreboots %3\n")
                                .arg(s.eraseCommands)
                                .arg(s.configErases)
                                .arg(reboots.join(QLatin1Char(',')))
                                .toLatin1());
        }
    }
};

DumpAtExit dumpAtExit;

} // namespace
