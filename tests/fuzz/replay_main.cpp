// Replays inputs through a fuzz entry point without libFuzzer: every file
// named on the command line (directories are walked) is fed once, followed
// by prefixes of it, so truncated inputs are covered too.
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
            // Every short prefix, then a few longer ones: a large seed must
            // not make the replay slow under the sanitizers.
            const int dense = qMin(bytes.size(), 128);
            for (int n = 0; n <= dense; ++n)
                feed(bytes.left(n));
            const int step = qMax(1, (bytes.size() - dense) / 32);
            for (int n = dense + step; n < bytes.size(); n += step)
                feed(bytes.left(n));
            feed(bytes);
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    // A missing seed folder must not pass as a clean run.
    return files > 0 ? 0 : 1;
}
