// Replays inputs through a fuzz entry point without libFuzzer: every file
// named on the command line (directories are walked) is fed once, followed
// by every prefix of a few of them, so truncated inputs are covered too.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static void feed(const QByteArray &bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

int main(int argc, char **argv)
{
    int files = 0;
    feed(QByteArray());
    for (int i = 1; i < argc; ++i) {
        QStringList paths;
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths << it.next();
        } else {
            paths << arg;
        }
        for (const QString &p : paths) {
            QFile f(p);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            for (int n = 0; n <= bytes.size() && n < 4096; ++n)
                feed(bytes.left(n));
            feed(bytes);
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    return 0;
}
