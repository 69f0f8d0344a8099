// The command lines of tachra2-cli, each command's own parser run on any
// words: a line is either taken (the command would start; here it ends at
// that point, before any device or file) or refused as bad usage. Nothing
// crashes, and nothing reaches a device.
#include "commandline.h"
#include "commands.h"
#include "fuzzinput.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Program
{
    QTemporaryDir home;
    bool isolated = qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    int argc = 1;
    char name[12] = "tachra2-cli";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    int quiet = ::open("/dev/null", O_WRONLY);
    Program() { CommandLine::setParseOnly(true); }
};

const struct
{
    const char *name;
    int (*run)(const QStringList &);
} kCommands[] = {{"ports", runPorts},
                 {"status", runStatus},
                 {"monitor", runMonitor},
                 {"curve", runCurve},
                 {"factory-reset", runFactoryReset},
                 {"dfu", runDfu},
                 {"package", runPackage},
                 {"flash", runFlash},
                 {"eeprom-erase", runEepromErase}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Program program;
    const QByteArray input = fuzzinput::bytes(data, size);
    if (input.isEmpty())
        return 0;
    QStringList args;
    for (const QByteArray &word : input.mid(1).split('\0'))
        args << QString::fromUtf8(word);
    const auto &command = kCommands[quint8(input.at(0)) % (sizeof(kCommands) / sizeof(kCommands[0]))];
    // Help and usage texts would flood the fuzzer's output.
    fflush(stdout);
    fflush(stderr);
    const int out = ::dup(1), err = ::dup(2);
    ::dup2(program.quiet, 1);
    ::dup2(program.quiet, 2);
    const int status = command.run(args);
    fflush(stdout);
    fflush(stderr);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    FUZZ_CHECK(status == 0 || status == 2);
    return 0;
}
