// The settings file as the programs read it at start, from any bytes: the
// RS485 line, the language and the console window's geometry. Every value
// read is one the port, the worker and the window can be given; a valid line
// survives a write and a read; translators installed for any language are
// all removed again; a window given any stored geometry stays a window of
// sane size.
#include "fuzzinput.h"
#include "rs485line.h"
#include "settingskeys.h"
#include "translators.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

struct Store
{
    int argc = 1;
    char name[16] = "fuzz_settings";
    char *argv[2] = {name, nullptr};
    // Before the application object: no display is needed.
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
    QTemporaryDir dir;
    QMainWindow window;
};

Store &store()
{
    static Store s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Store &s = store();
    const QString path = s.dir.filePath(QStringLiteral("Tachra2.conf"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QSettings settings(path, QSettings::IniFormat);

    const Rs485Line line = rs485::read(settings);
    FUZZ_CHECK(rs485::validBaud(line.baud));
    FUZZ_CHECK(line.address == Rs485Line::AnyAddress || rs485::validAddress(line.address));
    FUZZ_CHECK(line.dataBits >= 5 && line.dataBits <= 8);
    FUZZ_CHECK(line.parity == 0 || (line.parity >= 2 && line.parity <= 5));
    FUZZ_CHECK(line.flowControl >= 0 && line.flowControl <= 2);
    FUZZ_CHECK(line.stopBits >= 1 && line.stopBits <= 3);
    FUZZ_CHECK(line.port.size() <= 4096);
    if (rs485::isValid(line)) {
        QSettings copy(s.dir.filePath(QStringLiteral("copy.conf")), QSettings::IniFormat);
        copy.clear();
        rs485::write(copy, line);
        FUZZ_CHECK(rs485::read(copy) == line);
    }

    QList<QTranslator *> translators = loadTranslators(&settings);
    FUZZ_CHECK(translators.size() <= 2);
    removeTranslators(translators);
    FUZZ_CHECK(translators.isEmpty());

    const QByteArray geometry = settings.value(settingskeys::ConsoleGeometry).toByteArray();
    if (!geometry.isEmpty()) {
        s.window.restoreGeometry(geometry);
        FUZZ_CHECK(s.window.width() >= 0 && s.window.width() <= QWIDGETSIZE_MAX);
        FUZZ_CHECK(s.window.height() >= 0 && s.window.height() <= QWIDGETSIZE_MAX);
        s.window.restoreGeometry(s.window.saveGeometry());
    }
    return 0;
}
