/*
 * Checks two things: what the hidraw functions make of a device tree, and whether the udev rules
 * built into the program cover the products those functions look for. The lockedNodes rows pass
 * through build(), which writes uevent files and stands in plain files with a chosen mode for the
 * device nodes; lockedBootloaderNodes() then runs with that directory as its root. The rule tests
 * share shippedRules(), which turns the rules resource into Rule objects queried by key, operator
 * and value. The class has no fields, so each test makes its own tree or parses the rules anew.
 */
#include "hidrawaccess.h"
#include "testmain.h"
#include "withoutdacoverride.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

struct Node
{
    QString name;
    QByteArray uevent; // empty: no uevent file
    // Otherwise the permission bits handed to chmod. 0 is a node that exists but grants nothing,
    // which the check must tell apart from no node at all.
    int mode;          // -1: no device node
};
// Needed for QList<Node> to be a test data column; Qt derives the list's metatype from the
// element's.
Q_DECLARE_METATYPE(Node)

// One udev rule: its match and assignment keys as written.
struct Rule
{
    QString line;
    // A multimap, since a rule may use one key several times (two TAG assignments, say) and a
    // plain map would keep only the last. The braces belong to the key: ATTRS{idVendor} and
    // ATTR{idVendor} are different entries.
    QMultiMap<QString, QPair<QString, QString>> keys; // key -> (operator, value)
    // Compares the text exactly, without udev's pattern matching or case folding, so a value must
    // be spelled in the rule just as the test spells it.
    bool has(const QString &key, const QString &op, const QString &value) const
    {
        const auto range = keys.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (it->first == op && it->second == value)
                return true;
        return false;
    }
};

// The check that tells a missing udev rule from a missing device, on a
// scratch sysfs/dev tree.
class TestHidrawAccess : public QObject
{
    Q_OBJECT
private:
    // Returns false at the first step that fails, so the caller's QVERIFY stops before the check
    // runs on half a tree.
    static bool build(const QString &root, const QList<Node> &nodes)
    {
        QDir dir(root);
        if (!dir.mkpath(QStringLiteral("dev")))
            return false;
        for (const Node &n : nodes) {
            const QString devDir = QStringLiteral("sys/class/hidraw/%1/device").arg(n.name);
            // Made for a node without a uevent file too: such a device is listed in sysfs but has
            // no id to read.
            if (!dir.mkpath(devDir))
                return false;
            if (!n.uevent.isEmpty()) {
                QFile f(dir.filePath(devDir + QStringLiteral("/uevent")));
                if (!f.open(QIODevice::WriteOnly) || f.write(n.uevent) != n.uevent.size())
                    return false;
            }
            if (n.mode >= 0) {
                const QString node = dir.filePath(QStringLiteral("dev/") + n.name);
                QFile f(node);
                if (!f.open(QIODevice::WriteOnly))
                    return false;
                f.close();
                // Set after the file is written, as a mode of 0 would bar opening it. chmod is not
                // subject to the umask, so 0666 really is 0666.
                if (::chmod(QFile::encodeName(node).constData(), mode_t(n.mode)) != 0)
                    return false;
            }
        }
        return true;
    }

    static QByteArray uevent(const char *hidId)
    {
        return QByteArray("DRIVER=hid-generic\nHID_ID=") + hidId + "\nHID_NAME=Norvane PX DFU\n";
    }

    // The rules the program carries, which the package installs.
    static QList<Rule> shippedRules()
    {
        QFile f(QStringLiteral(":/unix/70-norvane-dfu.rules"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Captures the key with its braces, the operator and the unquoted value:
        // ATTRS{idVendor}=="0483" gives ATTRS{idVendor}, == and 0483.
        static const QRegularExpression key(
            QStringLiteral("([A-Z]+(?:\\{[^}]*\\})?)\\s*(==|!=|\\+=|-=|:=|=)\\s*\"([^\"]*)\""));
        QList<Rule> rules;
        // One line is one Rule; lines continued with a backslash are not joined, so a rule must
        // keep its keys on a single line to be seen whole.
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            Rule r;
            r.line = line;
            for (auto m = key.globalMatch(line); m.hasNext();) {
                const auto match = m.next();
                r.keys.insert(match.captured(1), {match.captured(2), match.captured(3)});
            }
            rules << r;
        }
        return rules;
    }

private slots:
    void parseHidId_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::newRow("usb bootloader") << uevent("0003:00000483:00005751") << true << 0x0483 << 0x5751;
        QTest::newRow("upper-case hex") << QByteArray("HID_ID=0003:0000ABCD:0000EF01\n") << true << 0xABCD << 0xEF01;
        QTest::newRow("no id line") << QByteArray("DRIVER=hid-generic\nHID_NAME=x\n") << false << 0 << 0;
        QTest::newRow("two fields") << QByteArray("HID_ID=0003:00000483\n") << false << 0 << 0;
        QTest::newRow("not hex") << QByteArray("HID_ID=0003:0000zz83:00005750\n") << false << 0 << 0;
        // 0x10483 does not fit 16 bits. Cut down instead of refused, it would pass for vendor
        // 0x0483.
        QTest::newRow("vendor too wide") << QByteArray("HID_ID=0003:00010483:00005750\n") << false << 0 << 0;
        QTest::newRow("product not hex") << QByteArray("HID_ID=0003:00000483:0000575g\n") << false << 0 << 0;
        QTest::newRow("product too wide") << QByteArray("HID_ID=0003:00000483:00015750\n") << false << 0 << 0;
    }

    void parseHidId()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(int, vendor);
        QFETCH(int, product);
        quint16 gotVendor = 0, gotProduct = 0;
        QCOMPARE(hidraw::parseHidId(text, &gotVendor, &gotProduct), ok);
        // After a refusal the outputs are not looked at; the zeros in those rows are fillers.
        if (ok) {
            QCOMPARE(int(gotVendor), vendor);
            QCOMPARE(int(gotProduct), product);
        }
    }

    void lockedNodes_data()
    {
        QTest::addColumn<QList<Node>>("nodes");
        QTest::addColumn<QStringList>("locked");
        const QByteArray px = uevent("0003:00000483:00005750");
        const QByteArray link = uevent("0003:00000483:00005752");
        const QByteArray mouse = uevent("0003:0000046D:0000C077");
        // Shares the vendor with px and link, so a match on the vendor alone would wrongly report
        // it.
        const QByteArray otherStm = uevent("0003:00000483:00003748");
        QTest::newRow("open to the user") << QList<Node>{{"hidraw0", px, 0666}} << QStringList();
        QTest::newRow("root only") << QList<Node>{{"hidraw0", px, 0}} << QStringList{"hidraw0"};
        // Read access is not enough: a node that cannot be written counts as locked.
        QTest::newRow("read only") << QList<Node>{{"hidraw3", link, 0444}} << QStringList{"hidraw3"};
        QTest::newRow("locked mouse is not ours")
            << QList<Node>{{"hidraw0", mouse, 0}, {"hidraw1", px, 0666}} << QStringList();
        QTest::newRow("other STM product") << QList<Node>{{"hidraw0", otherStm, 0}} << QStringList();
        QTest::newRow("node not created yet") << QList<Node>{{"hidraw0", px, -1}} << QStringList();
        QTest::newRow("no uevent") << QList<Node>{{"hidraw0", QByteArray(), 0}} << QStringList();
        // The first id has two fields instead of three. That entry is skipped and the search goes
        // on to hidraw1.
        QTest::newRow("garbled id") << QList<Node>{{"hidraw0", uevent("0003:0483"), 0}, {"hidraw1", px, 0}}
                                    << QStringList{"hidraw1"};
        // Given in the order 2, 1, 0 and expected by name; hidraw0 is open to all and left out.
        QTest::newRow("several, sorted") << QList<Node>{{"hidraw2", link, 0}, {"hidraw1", px, 0}, {"hidraw0", px, 0666}}
                                         << QStringList{"hidraw1", "hidraw2"};
        QTest::newRow("nothing there") << QList<Node>() << QStringList();
    }

    void lockedNodes()
    {
        QFETCH(QList<Node>, nodes);
        QFETCH(QStringList, locked);
        QTemporaryDir root;
        QVERIFY(build(root.path(), nodes));
        QStringList expected;
        // Rows hold bare names because the temporary directory is known only now; the check
        // returns full paths.
        for (const QString &n : locked)
            expected << root.filePath(QStringLiteral("dev/") + n);
        // Must be in place while the check runs: a process with CAP_DAC_OVERRIDE, such as root,
        // opens files whatever their mode, and no node would seem locked.
        WithoutDacOverride asOrdinaryUser;
        QCOMPARE(hidraw::lockedBootloaderNodes(root.path()), expected);
    }

    // hidapi opens the hidraw node, the fast path the USB device node; both
    // need the seat tag for every bootloader the search accepts.
    void rulesReachEveryBootloader_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("node");
        // The rows come from the program's own product list, so a product added there fails here
        // until both its rules exist.
        for (quint16 pid : hidraw::bootloaderProducts()) {
            // Four lower-case hex digits, zero-padded (0xAB becomes 00ab), because Rule::has()
            // compares text.
            const QString id = QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0'));
            for (const char *node : {"hidraw", "usb"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(node), id)))
                    << id << QString::fromLatin1(node);
        }
    }
    void rulesReachEveryBootloader()
    {
        QFETCH(QString, product);
        QFETCH(QString, node);
        const QString vendor = QStringLiteral("%1").arg(hidraw::BootloaderVendor, 4, 16, QLatin1Char('0'));
        const QList<Rule> rules = shippedRules();
        QVERIFY(!rules.isEmpty());
        // One single rule must have the node match, both ids and the tag; udev applies a rule only
        // when all its matches hold, so keys spread over several rules do not count.
        bool found = false;
        for (const Rule &r : rules) {
            const bool kind = node == QLatin1String("hidraw")
                                  ? r.has(QStringLiteral("KERNEL"), QStringLiteral("=="), QStringLiteral("hidraw*")) ||
                                        r.has(QStringLiteral("SUBSYSTEM"), QStringLiteral("=="), node)
                                  : r.has(QStringLiteral("SUBSYSTEM"), QStringLiteral("=="), node);
            // The hidraw node carries the ids on its USB ancestor, the USB
            // device node on itself.
            const QString attr = node == QLatin1String("hidraw") ? QStringLiteral("ATTRS") : QStringLiteral("ATTR");
            if (kind && r.has(attr + QStringLiteral("{idVendor}"), QStringLiteral("=="), vendor) &&
                r.has(attr + QStringLiteral("{idProduct}"), QStringLiteral("=="), product) &&
                r.has(QStringLiteral("TAG"), QStringLiteral("+="), QStringLiteral("uaccess")))
                found = true;
        }
        QVERIFY2(found, qPrintable(QStringLiteral("no %1 rule for %2:%3").arg(node, vendor, product)));
    }

    // Access goes to the user at the seat, never to every account.
    void noRuleOpensNodesToEveryone()
    {
        const QList<Rule> rules = shippedRules();
        // Without this an unreadable resource would pass, as the loop would have nothing to
        // reject.
        QVERIFY(!rules.isEmpty());
        for (const Rule &r : rules) {
            for (auto it = r.keys.constBegin(); it != r.keys.constEnd(); ++it) {
                // MODE== is a match and grants nothing; the other operators are checked as
                // assignments.
                if (it.key() != QLatin1String("MODE") || it->first == QLatin1String("=="))
                    continue;
                bool ok = false;
                // Octal, as udev reads it: 0660 & 07 is 0 and passes, 0666 & 07 is 6 and fails.
                // Text that is no octal number fails too.
                const uint mode = it->second.toUInt(&ok, 8);
                QVERIFY2(ok && (mode & 07) == 0, qPrintable(r.line));
            }
        }
    }

    void missingTreeIsNoProblem()
    {
        QTemporaryDir root;
        QCOMPARE(hidraw::lockedBootloaderNodes(root.filePath(QStringLiteral("absent"))), QStringList());
    }
};

TACHRA2_TEST_MAIN(TestHidrawAccess)
#include "tst_hidrawaccess.moc"
