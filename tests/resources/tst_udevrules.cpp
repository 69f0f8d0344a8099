// The udev rules the program carries (and the package installs), applied the
// way udev applies them to a few devices described by their sysfs chain: who
// gets access, and what ModemManager is told to leave alone.
#include "testmain.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

// One device and its parents, as udev sees them in sysfs.
struct SysDevice
{
    // The fields hold what the rules' keys are compared with: subsystem and kernel by SUBSYSTEM
    // and KERNEL or their ...S forms, devtype only by ENV{DEVTYPE}, attrs by ATTR and ATTRS.
    QString subsystem, kernel, devtype;
    QMap<QString, QString> attrs;
};
using Chain = QList<SysDevice>; // the device first, then its parents

struct Key
{
    // ATTRS{idVendor}=="0483" becomes name ATTRS, attr idVendor, op == and value 0483. A key
    // without braces leaves attr empty.
    QString name, attr, op, value;
};

struct Outcome
{
    // Tags add up over the rules, while a later rule's value for the same env name replaces the
    // earlier one.
    QSet<QString> tags;
    QMap<QString, QString> env;
};

bool glob(const QString &pattern, const QString &text)
{
    // The converted pattern is anchored at both ends, so the whole text must fit: ttyACM* takes
    // ttyACM0, but plain tty does not.
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(text).hasMatch();
}

bool compare(const Key &k, const QString &actual)
{
    // The operator only turns the result round; for != the same glob must fail.
    const bool same = glob(k.value, actual);
    return k.op == QLatin1String("==") ? same : !same;
}

// Keys udev compares against the device itself; the ...S keys and ATTRS
// must all hold on one device of the chain.
bool matchesSelf(const Key &k, const SysDevice &d, const Outcome &o, bool *known)
{
    *known = true;
    if (k.name == QLatin1String("SUBSYSTEM"))
        return compare(k, d.subsystem);
    if (k.name == QLatin1String("KERNEL"))
        return compare(k, d.kernel);
    // An absent attribute fails the key under either operator, so ATTR{x}!="1" does not hold on a
    // device without x.
    if (k.name == QLatin1String("ATTR"))
        return d.attrs.contains(k.attr) && compare(k, d.attrs.value(k.attr));
    // DEVTYPE comes from the device, every other name from what earlier rules have set. This makes
    // the order of the rules count; a name not set yet compares as an empty text.
    if (k.name == QLatin1String("ENV"))
        return compare(k, k.attr == QLatin1String("DEVTYPE") ? d.devtype : o.env.value(k.attr));
    *known = false;
    // The false here means "cannot tell", not "differs"; apply() looks at known and aborts the
    // run.
    return false;
}

bool matchesOne(const QList<Key> &keys, const SysDevice &d)
{
    // All the keys are tried on this one device, so a vendor found on one parent and a product
    // found on another do not add up to a match.
    for (const Key &k : keys) {
        QString actual;
        bool present = true;
        if (k.name == QLatin1String("ATTRS")) {
            present = d.attrs.contains(k.attr);
            actual = d.attrs.value(k.attr);
        } else if (k.name == QLatin1String("SUBSYSTEMS")) {
            actual = d.subsystem;
        } else {
            // Only KERNELS is left here, since apply() passes on no names but ATTRS, SUBSYSTEMS
            // and KERNELS.
            actual = d.kernel;
        }
        if (!present || !compare(k, actual))
            return false;
    }
    return true;
}

} // namespace

// Lets a QVariant carry the chain, which the test table's column and QFETCH rely on.
Q_DECLARE_METATYPE(Chain)

class TestUdevRules : public QObject
{
    Q_OBJECT

    QList<QList<Key>> rules;
    // Stays empty while loading succeeds. load() notes its failure here, and initTestCase() turns
    // it into a failed check with this text.
    QString error;

    void load()
    {
        QFile f(QStringLiteral(":/unix/70-norvane-dfu.rules"));
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("no embedded rules file");
            return;
        }
        // The four captures are name, attribute in braces, operator and quoted value. The pattern
        // spans the whole part, so leftover text makes a part unreadable instead of being dropped.
        static const QRegularExpression key(
            QStringLiteral("^\\s*([A-Z_]+)(?:\\{([^}]*)\\})?\\s*(==|!=|\\+=|-=|:=|=)\\s*\"([^\"]*)\"\\s*$"));
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            QList<Key> rule;
            // The split comes before the quotes are looked at, so neither a comma inside a value
            // nor one at the end of the line is accepted: the pieces fail the pattern and loading
            // stops with an error.
            for (const QString &part : line.split(QLatin1Char(','))) {
                const QRegularExpressionMatch m = key.match(part);
                if (!m.hasMatch()) {
                    error = QStringLiteral("cannot read \"%1\" in: %2").arg(part, line);
                    return;
                }
                rule << Key{m.captured(1), m.captured(2), m.captured(3), m.captured(4)};
            }
            rules << rule;
        }
    }

    // Every rule in file order, as udev runs them for the device chain.first().
    Outcome apply(const Chain &chain)
    {
        // Shared by all the rules of one run: what one rule assigns, the ENV comparisons of the
        // next can see.
        Outcome o;
        for (const QList<Key> &rule : rules) {
            QList<Key> self, parent, assign;
            for (const Key &k : rule) {
                // The operator is sorted on before the name, because ENV can be either:
                // ENV{X}=="1" is a condition, ENV{X}="1" an assignment.
                if (k.op != QLatin1String("==") && k.op != QLatin1String("!="))
                    assign << k;
                else if (k.name == QLatin1String("ATTRS") || k.name == QLatin1String("SUBSYSTEMS") ||
                         k.name == QLatin1String("KERNELS"))
                    parent << k;
                else
                    self << k;
            }
            bool matches = true;
            for (const Key &k : self) {
                bool known = false;
                // The call stands left of the && so that it runs even after a mismatch. A key the
                // test cannot judge is thus found in every rule, not just in those that match so
                // far.
                matches = matchesSelf(k, chain.first(), o, &known) && matches;
                if (!known)
                    qFatal("the rules compare a key this test does not know: %s", qPrintable(k.name));
            }
            // The search begins with the device itself and goes on to its parents. For acmPort()
            // the idVendor is found on the third entry, the USB device.
            if (!parent.isEmpty())
                matches = matches && std::any_of(chain.begin(), chain.end(),
                                                 [&](const SysDevice &d) { return matchesOne(parent, d); });
            if (!matches)
                continue;
            // Any other assigned key is filed in env under its own name, which is how devices()
            // can look for MODE.
            for (const Key &k : assign) {
                if (k.name == QLatin1String("TAG"))
                    o.tags << k.value;
                else if (k.name == QLatin1String("ENV"))
                    o.env.insert(k.attr, k.value);
                else
                    o.env.insert(k.name, k.value);
            }
        }
        return o;
    }

    static SysDevice usbDevice(const QString &vendor, const QString &product, const QString &manufacturer)
    {
        SysDevice d{QStringLiteral("usb"), QStringLiteral("1-3"), QStringLiteral("usb_device"), {}};
        d.attrs.insert(QStringLiteral("idVendor"), vendor);
        d.attrs.insert(QStringLiteral("idProduct"), product);
        // Without a manufacturer the attribute is left out rather than stored empty, because a
        // missing attribute fails a comparison that an empty one might pass.
        if (!manufacturer.isEmpty())
            d.attrs.insert(QStringLiteral("manufacturer"), manufacturer);
        return d;
    }
    static Chain acmPort(const QString &manufacturer)
    {
        // The tty carries no attributes of its own, so a rule can learn the maker only through the
        // parents.
        const SysDevice tty{QStringLiteral("tty"), QStringLiteral("ttyACM0"), QString(), {}};
        SysDevice itf{QStringLiteral("usb"), QStringLiteral("1-3:1.0"), QStringLiteral("usb_interface"), {}};
        itf.attrs.insert(QStringLiteral("bInterfaceClass"), QStringLiteral("02"));
        return {tty, itf, usbDevice(QStringLiteral("0483"), QStringLiteral("5740"), manufacturer)};
    }

private slots:
    void initTestCase()
    {
        // Runs once before the table; if it fails, Qt Test runs none of the rows.
        load();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A file with nothing but comments loads without an error, and every row that expects no
        // access would then pass.
        QVERIFY(!rules.isEmpty());
    }

    void devices_data()
    {
        QTest::addColumn<Chain>("chain");
        QTest::addColumn<bool>("seatAccess");
        QTest::addColumn<bool>("modemManagerIgnores");
        // These three rows share the ids 0483:5740 and differ only in the manufacturer, so that
        // string has to decide both answers.
        QTest::newRow("fan emulator's tty") << acmPort(QStringLiteral("Norvane")) << true << true;
        QTest::newRow("another maker's tty") << acmPort(QStringLiteral("FTDI")) << false << false;
        QTest::newRow("tty without a manufacturer string") << acmPort(QString()) << false << false;
        QTest::newRow("on-board serial port")
            << Chain{{QStringLiteral("tty"), QStringLiteral("ttyS0"), QString(), {}}} << false << false;
        const SysDevice hidraw{QStringLiteral("hidraw"), QStringLiteral("hidraw2"), QString(), {}};
        const SysDevice hid{QStringLiteral("hid"), QStringLiteral("0003:0483:5750.0001"), QString(), {}};
        // Each bootloader is tried as the hidraw node, where the ids sit on a parent, and as the
        // USB node, where they sit on the device itself.
        for (const char *pid : {"5750", "5751", "5752"}) {
            const SysDevice boot = usbDevice(QStringLiteral("0483"), QLatin1String(pid), QStringLiteral("Norvane"));
            QTest::addRow("bootloader %s hidraw", pid) << Chain{hidraw, hid, boot} << true << false;
            QTest::addRow("bootloader %s USB node", pid) << Chain{boot} << true << false;
        }
        const SysDevice mouse = usbDevice(QStringLiteral("046d"), QStringLiteral("c077"), QStringLiteral("Logitech"));
        QTest::newRow("a mouse's hidraw") << Chain{hidraw, hid, mouse} << false << false;
        // The vendor is that of the bootloaders but the product is not, so a rule that went by the
        // vendor alone would fail here.
        QTest::newRow("another STM device")
            << Chain{usbDevice(QStringLiteral("0483"), QStringLiteral("3748"), QString())} << false << false;
    }
    void devices()
    {
        QFETCH(Chain, chain);
        QFETCH(bool, seatAccess);
        QFETCH(bool, modemManagerIgnores);
        const Outcome o = apply(chain);
        // uaccess is the tag by which systemd-logind gives the user at the active seat access to a
        // node.
        QCOMPARE(o.tags.contains(QStringLiteral("uaccess")), seatAccess);
        QCOMPARE(o.env.value(QStringLiteral("ID_MM_DEVICE_IGNORE")) == QLatin1String("1"), modemManagerIgnores);
        // Access goes to the user at the seat, never through a mode for all.
        QVERIFY(!o.env.contains(QStringLiteral("MODE")));
    }
};

TACHRA2_CORE_TEST_MAIN(TestUdevRules)
#include "tst_udevrules.moc"
