/*
 * Plays the user of RS485Dialog and compares what was entered with what lands in the settings.
 * Cases that go through choose() hand a BoxAnswerer a callback, which works the dialog while the
 * modal call blocks; the others feed a dialog directly with setLine() and read line(). stored()
 * writes a known line and group() reads the stored keys back, both on settings that init() has
 * made fresh. The port list comes from the replaceable RS485Dialog::portLister, which cleanup()
 * puts back.
 */
#include "boxanswerer.h"
#include "ptymaster.h"
#include "rs485dialog.h"
#include "serialports.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

// The RS485 line dialog on two listed pseudo-terminals: what it shows of the
// stored line, what it stores, and the lines it refuses.
class TestRS485Dialog : public QObject
{
    Q_OBJECT

    PtyMaster first;
    // The storing case starts on first and picks this one, so a port that was not taken over
    // shows.
    PtyMaster second;

    template <typename T> static T *part(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    static QPushButton *okButton(QWidget *w)
    {
        return part<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Ok);
    }
    // Selects by the item's data, so neither the order nor the wording of the entries matters. A
    // missing entry marks the test as failed but returns only from here, and the caller runs on.
    static void pick(QWidget *w, const char *combo, const QVariant &data)
    {
        auto *c = part<QComboBox>(w, combo);
        const int index = c->findData(data);
        QVERIFY2(index >= 0, combo);
        c->setCurrentIndex(index);
    }

    // A line with no default in it, on port.
    static Rs485Line stored(const QString &port)
    {
        QSettings s;
        const QVariantMap keys{{"Port", port},  {"Baud", 57600}, {"Bits", 7},     {"Parity", 3},
                               {"FlowCtrl", 2}, {"StopBits", 2}, {"Address", 200}};
        // Writes key by key instead of through rs485::write(), so that rs485::read() is checked
        // against the key names themselves.
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            s.setValue(settingskeys::rs485Key(it.key()), it.value());
        return rs485::read(s);
    }

    // Values are turned into strings so that a number and its text compare equal, whichever way
    // the settings hold them.
    QVariantMap group()
    {
        QSettings s;
        QVariantMap out;
        s.beginGroup(settingskeys::Rs485Group);
        for (const QString &k : s.childKeys())
            out.insert(k, s.value(k).toString());
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(first.open());
        QVERIFY(second.open());
    }

    // Runs after a failed check too, so an empty port list from one case cannot leak into the
    // next.
    void cleanup() { RS485Dialog::portLister = availableSerialPorts; }

    void init()
    {
        tachra2test::freshSettings();
        qputenv("TACHRA2_EXTRA_PORTS", (first.slavePath() + QLatin1Char(':') + second.slavePath()).toLocal8Bit());
    }

    void storedLineIsShownAndTheAcceptedOneStored()
    {
        const Rs485Line before = stored(first.slavePath());
        // Makes sure that the stored line was really read; had it fallen back to defaults, the
        // later comparison with the dialog would prove little.
        QCOMPARE(before.address, 200);

        Rs485Line shown;
        BoxAnswerer boxes;
        boxes.fill([&](QDialog *d) {
            shown = static_cast<RS485Dialog *>(d)->line();
            pick(d, "portCombo", second.slavePath());
            // The x and the o typed below are dropped by the field, so 19x2o0 becomes 1920.
            auto *speed = part<QComboBox>(d, "baudCombo")->lineEdit();
            speed->clear();
            // The speed field takes digits only.
            QTest::keyClicks(speed, "19x2o0");
            pick(d, "bitsCombo", 8);
            pick(d, "parityCombo", 2);
            // 3 is QSerialPort's value for one and a half stop bits, which the new dialog further
            // down shows as 1.5.
            pick(d, "stopCombo", 3);
            pick(d, "flowCombo", 1);
            part<QSpinBox>(d, "addressSpin")->setValue(16);
            okButton(d)->click();
        });
        QVERIFY(RS485Dialog::choose(nullptr));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Firmware Upgrade over RS485"));
        QVERIFY(shown == before);

        const QVariantMap expected{{"Port", second.slavePath()},
                                   {"Baud", "1920"},
                                   {"Bits", "8"},
                                   {"Parity", "2"},
                                   {"FlowCtrl", "1"},
                                   {"StopBits", "3"},
                                   {"Address", "16"}};
        // Compares the whole group, so a surplus key fails as much as a wrong value.
        QCOMPARE(group(), expected);

        // Read back into a new dialog, the stored line is the one shown.
        RS485Dialog again;
        again.setLine(rs485::read(QSettings()));
        QCOMPARE(part<QComboBox>(&again, "portCombo")->currentData().toString(), second.slavePath());
        QCOMPARE(part<QComboBox>(&again, "baudCombo")->currentText(), QStringLiteral("1920"));
        QCOMPARE(part<QComboBox>(&again, "stopCombo")->currentText(), QStringLiteral("1.5"));
        QCOMPARE(part<QSpinBox>(&again, "addressSpin")->value(), 16);
        QVERIFY(again.line() == rs485::read(QSettings()));
    }

    void cancelStoresNothing()
    {
        BoxAnswerer boxes;
        boxes.fill(
            [](QDialog *d) { part<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Cancel)->click(); });
        QVERIFY(!RS485Dialog::choose(nullptr));
        QCOMPARE(boxes.count(), 1);
        // The settings started empty, so even a single default written on cancel would show.
        QVERIFY(group().isEmpty());
    }

    void unusableStoredValuesShowAsDefaults()
    {
        QSettings s;
        s.setValue(settingskeys::rs485Key(settingskeys::line::Port), "/dev/ttyGONE");
        s.setValue(settingskeys::rs485Key(settingskeys::line::Baud), "fast");
        s.setValue(settingskeys::rs485Key(settingskeys::line::Bits), 9);
        // QSerialPort numbers its parities 0 and 2 to 5, so 1 names none of them.
        s.setValue(settingskeys::rs485Key(settingskeys::line::Parity), 1);
        s.setValue(settingskeys::rs485Key(settingskeys::line::Address), 999);
        RS485Dialog d;
        d.setLine(rs485::read(s));
        // A default line except for its port: each unusable value must have been replaced on its
        // own.
        Rs485Line expected;
        expected.port = availableSerialPorts().first().name; // the port that is gone is not offered
        QVERIFY(d.line() == expected);
        QVERIFY(okButton(&d)->isEnabled());
        QCOMPARE(part<QSpinBox>(&d, "addressSpin")->text(), QStringLiteral("Any"));
    }

    void badLinesAreRefused_data()
    {
        QTest::addColumn<QString>("ports");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no speed") << "listed"
                                  << ""
                                  << "The speed must be a whole number of bit/s from 1 to 2147483647.";
        QTest::newRow("speed 0") << "listed"
                                 << "0"
                                 << "The speed must be a whole number of bit/s from 1 to 2147483647.";
        // 3000000000 would fit an unsigned 32-bit number but exceeds the signed limit of
        // 2147483647.
        QTest::newRow("speed beyond 32 bits") << "listed"
                                              << "3000000000"
                                              << "The speed must be a whole number of bit/s from 1 to 2147483647.";
        QTest::newRow("no port listed")
            << "none"
            << "115200"
            << "No serial port found. Connect the RS485 adapter and open this dialog again.";
    }

    void badLinesAreRefused()
    {
        QFETCH(QString, ports);
        QFETCH(QString, speed);
        QFETCH(QString, problem);
        if (ports == QLatin1String("none"))
            RS485Dialog::portLister = [] { return QList<SerialPortEntry>(); };
        // With a line already stored, the final comparison shows that a refusal leaves the old
        // values in place.
        stored(second.slavePath());
        const QVariantMap before = group();

        // The flags start at the opposite of what is expected, so a callback that never ran fails
        // the test.
        bool accepted = true;
        QString shownProblem;
        bool okEnabled = true;
        BoxAnswerer boxes;
        boxes.fill([&](QDialog *d) {
            auto *speedEdit = part<QComboBox>(d, "baudCombo")->lineEdit();
            speedEdit->setText(speed); // as pasted: past the field's validator
            shownProblem = part<QLabel>(d, "problemLabel")->text();
            okEnabled = okButton(d)->isEnabled();
            // Enter in the field accepts the dialog, whatever the button says.
            QTest::keyClick(speedEdit, Qt::Key_Return);
            // Accepting hides the dialog, so one that is still visible has refused Enter. The
            // reject() after it ends the modal call, which would otherwise go on waiting.
            accepted = !d->isVisible();
            d->reject();
        });
        QVERIFY(!RS485Dialog::choose(nullptr));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(shownProblem, problem);
        QVERIFY(!okEnabled);
        QVERIFY(!accepted);
        QCOMPARE(group(), before);
    }
};

TACHRA2_TEST_MAIN(TestRS485Dialog)
#include "tst_rs485dialog.moc"
