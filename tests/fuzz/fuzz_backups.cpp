// The backups folder as the console lists it: files with any names and
// contents (the device line among them), then a backup saved for a device
// that calls itself anything. Only backups named by their time are listed,
// newest first, inside the folder; the device text shown is plain and
// bounded; a saved backup is found again under a safe file name.
#include "curvebackups.h"
#include "fuzzinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Folder
{
    int argc = 1;
    char name[16] = "fuzz_backups";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir root;
};

Folder &folder()
{
    static Folder f;
    return f;
}

bool plainAndBounded(const QString &text, int chars)
{
    if (text.size() > chars || text != text.trimmed())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

// A name as the file system takes it: no separator, not "." or "..".
QString fileName(const QByteArray &bytes, quint8 control)
{
    QString name = QString::fromUtf8(bytes).replace(QLatin1Char('/'), QLatin1Char('_')).left(120);
    if (control & 1)
        name.prepend(QStringLiteral("202601%1-1200%2-000_")
                         .arg(control % 28 + 1, 2, 10, QLatin1Char('0'))
                         .arg(control % 60, 2, 10, QLatin1Char('0')));
    if (control & 2)
        name += QStringLiteral(".fancfg");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("x");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    Folder &f = folder();
    const QString path = f.root.filePath(QStringLiteral("backups"));
    QDir(path).removeRecursively();
    QDir().mkpath(path);

    // Segments split by zero bytes: control byte and name, then contents,
    // for up to eight files; the last segment is the device's own text.
    QList<QByteArray> parts = input.split('\0');
    const QByteArray device = parts.takeLast();
    for (int i = 0; i + 1 < parts.size() && i < 16; i += 2) {
        const QByteArray head = parts.at(i);
        if (head.isEmpty())
            continue;
        QFile file(QDir(path).filePath(fileName(head.mid(1), quint8(head.at(0)))));
        if (file.open(QIODevice::WriteOnly))
            file.write(parts.at(i + 1));
    }

    CurveBackups backups(path);
    auto check = [&](const QList<CurveBackups::Entry> &entries) {
        QDateTime previous;
        for (const CurveBackups::Entry &e : entries) {
            FUZZ_CHECK(QFileInfo(e.path).absolutePath() == QFileInfo(path).absoluteFilePath());
            FUZZ_CHECK(e.path.endsWith(QLatin1String(".fancfg")));
            FUZZ_CHECK(e.when.isValid());
            FUZZ_CHECK(!previous.isValid() || e.when <= previous);
            previous = e.when;
            FUZZ_CHECK(plainAndBounded(e.namedAfter, 120));
            FUZZ_CHECK(plainAndBounded(CurveBackups::deviceOf(e.path), 120));
        }
    };
    const QList<CurveBackups::Entry> before = backups.list();
    check(before);
    FUZZ_CHECK(before.size() <= 8);

    const QString text = QString::fromUtf8(device);
    const QString part = CurveBackups::fileNamePart(text);
    FUZZ_CHECK(!part.isEmpty() && part.size() <= 40 && !part.startsWith(QLatin1Char('.')));
    for (const QChar c : part)
        FUZZ_CHECK((c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                   c == QLatin1Char('_'));

    const QString saved = backups.save({{10, 1274}, {50, 6000}}, text, QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
    FUZZ_CHECK(!saved.isEmpty());
    const QList<CurveBackups::Entry> after = backups.list();
    check(after);
    // The newest of all, since every other one is dated 2026.
    FUZZ_CHECK(!after.isEmpty() && after.first().path == saved);
    FUZZ_CHECK(after.size() == before.size() + 1);
    if (plainAndBounded(text, 120))
        FUZZ_CHECK(CurveBackups::deviceOf(after.first().path) == text);
    return 0;
}
