/*
 * Assembles firmware and data packages in memory, as 32-bit words followed by text and payload,
 * and drives this from the command line. A run parses its arguments, reads every input, builds the
 * package and then writes it, so a bad argument or unreadable input leaves an existing output file
 * untouched. The exit status is 2 for bad usage, 1 for a file error and 0 otherwise.
 */
#include "mkdfu.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

namespace mkdfu {

namespace {

// Shifting fixes the byte order on any host, lowest byte first: 0x424210F0 goes out as F0 10 42
// 42.
void put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

bool parseNumber(const QString &text, quint32 *out)
{
    bool ok = false;
    // Base 0 goes by the prefix: 0x10 is 16, and a leading 0 means octal, so 010 is 8. Parsing in
    // 64 bits lets the range check refuse 0x100000000 instead of cutting it to 0.
    const qulonglong v = text.trimmed().toULongLong(&ok, 0);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *out = quint32(v);
    return true;
}

bool readFile(const QString &path, QByteArray *out, QTextStream &err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "cannot read " << path << ": " << f.errorString() << "\n";
        return false;
    }
    *out = f.readAll();
    return true;
}

bool writeFile(const QString &path, const QByteArray &data, QTextStream &err)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        err << "cannot write " << path << ": " << f.errorString() << "\n";
        return false;
    }
    return true;
}

} // namespace

QByteArray buildFirmwarePackage(const QByteArray &image, const FirmwareOptions &options)
{
    const QByteArray descr = !options.rawDescription.isEmpty() ? options.rawDescription
                             : options.description.isEmpty()   ? QByteArray()
                                                               : options.description.toLatin1().toBase64();
    QByteArray out;
    put32(out, options.magic);
    put32(out, options.boardId);
    // The length covers the description alone, without the zeros added below. An override changes
    // just this number, not the bytes that follow.
    put32(out, options.lengthOverride >= 0 ? quint32(options.lengthOverride) : quint32(descr.size()));
    out.append(descr);
    // The header takes 12 bytes, so a 5-byte raw description ends at 17 and three zeros put the
    // image at 20. Base64 text, a multiple of 4 already, gets none.
    if (options.padding)
        while (out.size() % 4)
            out.append('\0');
    out.append(image);
    return out;
}

QByteArray buildFirmwarePackage(const QByteArray &image, quint32 boardId, const QString &description)
{
    FirmwareOptions o;
    o.boardId = boardId;
    o.description = description;
    return buildFirmwarePackage(image, o);
}

QByteArray buildDataPackage(const QString &text, const QList<DataBlock> &blocks)
{
    const QByteArray b64 = text.toUtf8().toBase64(QByteArray::OmitTrailingEquals);
    QByteArray out;
    put32(out, 0xFEAD7373u);
    put32(out, 0x69DDCE4Fu);
    put32(out, quint32(blocks.size()));
    // Offsets count from the start of the package: 12 header bytes, 12 per index entry, 4 for the
    // text length, then the text. With two blocks and 4 Base64 characters the first block lies at
    // 16 + 24 + 4 = 44.
    quint32 offset = quint32(16 + 12 * blocks.size() + b64.size());
    for (const DataBlock &b : blocks) {
        put32(out, b.key);
        put32(out, offset);
        put32(out, quint32(b.data.size()));
        offset += quint32(b.data.size());
    }
    put32(out, quint32(b64.size()));
    out.append(b64);
    for (const DataBlock &b : blocks)
        out.append(b.data);
    return out;
}

QByteArray buildSingleDataPackage(const QString &text, const DataBlock &block)
{
    const QByteArray b64 = text.toUtf8().toBase64(QByteArray::OmitTrailingEquals);
    QByteArray out;
    put32(out, 0xFEAD7373u);
    put32(out, 0x69DDCE3Au);
    put32(out, block.key);
    // Five words precede the text, so 4 Base64 characters put the block at 24.
    put32(out, quint32(20 + b64.size()));
    put32(out, quint32(b64.size()));
    out.append(b64);
    out.append(block.data);
    return out;
}

int run(const QStringList &args)
{
    QTextStream err(stderr);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Builds a firmware package:  tachra2-mkdfu --board ID [--descr TEXT] IMAGE OUT.dfu\n"
                       "or a data package:          tachra2-mkdfu --data [--descr TEXT] OUT KEY=FILE..."));
    p.addHelpOption();
    const QCommandLineOption board(QStringLiteral("board"), QStringLiteral("Board id (decimal or 0x hex)."),
                                   QStringLiteral("id"));
    const QCommandLineOption descr(QStringLiteral("descr"), QStringLiteral("Package description."),
                                   QStringLiteral("text"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Build a data package."));
    p.addOptions({board, descr, data});
    p.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Input and output files."));
    // Unlike process(), parse() returns on an error or a help request, so both are handled here.
    if (!p.parse(args)) {
        err << p.errorText() << "\n";
        return 2;
    }
    if (p.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << p.helpText();
        return 0;
    }
    const QStringList pos = p.positionalArguments();

    if (p.isSet(data)) {
        if (pos.size() < 2) {
            err << "usage: tachra2-mkdfu --data [--descr TEXT] OUT KEY=FILE...\n";
            return 2;
        }
        QList<DataBlock> blocks;
        for (int i = 1; i < pos.size(); ++i) {
            // The first = splits the argument: 0x10=a=b.bin gives key 16 and file a=b.bin. A
            // missing = or an empty key is refused below.
            const int eq = pos.at(i).indexOf(QLatin1Char('='));
            DataBlock b;
            if (eq <= 0 || !parseNumber(pos.at(i).left(eq), &b.key)) {
                err << "bad block " << pos.at(i) << ": expected KEY=FILE\n";
                return 2;
            }
            if (!readFile(pos.at(i).mid(eq + 1), &b.data, err))
                return 1;
            blocks.append(b);
        }
        return writeFile(pos.at(0), buildDataPackage(p.value(descr), blocks), err) ? 0 : 1;
    }

    quint32 id = 0;
    // The output comes last here, but first with --data.
    if (!p.isSet(board) || !parseNumber(p.value(board), &id) || pos.size() != 2) {
        err << "usage: tachra2-mkdfu --board ID [--descr TEXT] IMAGE OUT.dfu\n";
        return 2;
    }
    QByteArray image;
    if (!readFile(pos.at(0), &image, err))
        return 1;
    return writeFile(pos.at(1), buildFirmwarePackage(image, id, p.value(descr)), err) ? 0 : 1;
}

} // namespace mkdfu
