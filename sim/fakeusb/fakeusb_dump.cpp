// Preloaded under a real program, the fake's devices vanish with the
// process; a test that wants to see what was written to them names a folder
// in TACHRA2_FAKEUSB_DUMP. At exit each device leaves there
//     <index>.image   its image bytes
//     <index>.state   "erases N", "configerases N" and "reboots a,b,..." lines
//     <index>.wire    "reports N" and "bulk N": output reports and non-empty
//                     bulk OUT transfers the device took (which path a flash used)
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
            int reports = 0, bulk = 0;
            for (const FakeUsbEvent &e : m.devices[i].events) {
                reports += e.kind == FakeUsbEvent::Output && e.accepted;
                bulk += e.kind == FakeUsbEvent::BulkOut && e.accepted && !e.data.isEmpty();
            }
            QFile wire(QDir(folder).filePath(QStringLiteral("%1.wire").arg(i)));
            if (wire.open(QIODevice::WriteOnly))
                wire.write(QStringLiteral("reports %1\nbulk %2\n").arg(reports).arg(bulk).toLatin1());
        }
    }
};

DumpAtExit dumpAtExit;

} // namespace
