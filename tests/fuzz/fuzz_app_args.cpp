// The command line of tachra2, parsed as the program does before any window
// exists: the options, whether the updater is asked for, and what is wrong
// with the updater options. Whatever the words, the answers agree with each
// other and any text quoted back from the line is plain and bounded.
#include "fuzzinput.h"
#include "startupoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

struct Program
{
    QTemporaryDir home;
    // The stored RS485 line is read from a settings folder of this run.
    bool isolated = qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    int argc = 1;
    char name[8] = "tachra2";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

bool plain(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Program program;
    QStringList args{QStringLiteral("tachra2")};
    for (const QByteArray &word : fuzzinput::bytes(data, size).split('\0'))
        args << QString::fromUtf8(word);
    QCommandLineParser parser;
    registerStartupOptions(parser);
    if (!parser.parse(args)) {
        FUZZ_CHECK(!parser.errorText().isEmpty());
        return 0;
    }
    const QString transport = requestedTransport(parser);
    FUZZ_CHECK(parser.isSet(QStringLiteral("transport")) || transport == QLatin1String("usb"));
    const QString error = updaterOptionsError(parser);
    FUZZ_CHECK(error.size() <= 600 && plain(error));
    // The updater's own line is usable only when asked for with --dfu.
    if (!dfuRequested(parser) && (parser.isSet(QStringLiteral("transport")) || parser.isSet(QStringLiteral("port"))))
        FUZZ_CHECK(!error.isEmpty());
    if (error.isEmpty())
        FUZZ_CHECK(transport == QLatin1String("usb") || transport == QLatin1String("rs485"));
    return 0;
}
