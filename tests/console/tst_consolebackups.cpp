#include "consolerig.h"

#include "curvebackups.h"
#include "curveediting.h"
#include "fanprotocol.h"
#include "presetfile.h"

#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QToolButton>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// The check of a write against what the device stored, and the backups of
// the device's curve, against the simulated fan emulator.
class TestConsoleBackups : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    const Points before{{10, 800}, {50, 3000}, {90, 5000}}; // what the device holds at first
    const Points table{{15, 900}, {35, 2100}, {60, 3900}, {85, 5200}};

    static Points pointsOf(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return PresetFile::parse(f.readAll()).points;
    }
    // Once the boxes are gone and a poll has gone through, whatever the
    // answers made the console send has reached the device.
    bool settled() const
    {
        if (!QTest::qWaitFor([this] { return rig->win->findChildren<QMessageBox *>().isEmpty(); }, 5000))
            return false;
        const int polls = rig->count("r");
        rig->win->session()->pollOnce();
        return QTest::qWaitFor([this, polls] { return rig->count("r") > polls; }, 5000);
    }
    QAction *restoreEntry() const { return rig->child<QToolButton>("tableLoadTool")->menu()->actions().at(2); }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        QFile::remove(CurveBackups().folder());
        QDir(CurveBackups().folder()).removeRecursively();
        rig.reset(new ConsoleRig);
        rig->dev.setCurve({{10, 800, 0, 0, 0}, {50, 3000, 0, 0, 0}, {90, 5000, 0, 0, 0}});
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        QVERIFY(rig->openConfigPage());
        QCOMPARE(rig->win->curveModel()->points(), before);
    }
    void cleanup() { rig.reset(); }

    // A write is read back and compared; a device that stores one point
    // wrongly is named.
    void verify_data()
    {
        QTest::addColumn<int>("misstored");
        QTest::newRow("stored as sent") << -1;
        QTest::newRow("first point wrong") << 0;
        QTest::newRow("third point wrong") << 2;
    }
    void verify()
    {
        QFETCH(int, misstored);
        rig->dev.setMisstoredPoint(misstored);
        rig->win->applyPoints(table);
        rig->boxes.press(QMessageBox::Ok);
        rig->button("cfgWriteButton")->click();
        if (misstored < 0) {
            QTRY_COMPARE(rig->statusMessage(), QString("Config written and verified"));
            QCOMPARE(rig->boxes.count(), 0);
            QVERIFY(!rig->child<QLabel>("unwrittenLabel")->isVisible());
            return;
        }
        QVERIFY(rig->boxes.waitForBoxes(1));
        QCOMPARE(rig->boxes.last().title, QString("Write Config"));
        QCOMPARE(rig->boxes.last().text, QString("The device stored point %1 (duty %2 %) differently from what was "
                                                 "written.")
                                             .arg(misstored + 1)
                                             .arg(table.at(misstored).duty));
        QVERIFY(rig->messages.contains("Config written"));
        QVERIFY(!rig->messages.contains("Config written and verified"));
        // The read-back is the check's: the table stays as the user made it.
        QCOMPARE(rig->win->curveModel()->points(), table);
        QCOMPARE(rig->win->state(), NVTachRA::S_Idle);
    }

    // Before a write the curve the device held is kept, and it comes back
    // through the load menu.
    void backupBeforeWriteAndRestore()
    {
        rig->win->applyPoints(table);
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE(rig->statusMessage(), QString("Config written and verified"));
        QList<CurveBackups::Entry> list = CurveBackups().list();
        QCOMPARE(list.size(), 1);
        QCOMPARE(pointsOf(list.first().path), before);
        QCOMPARE(CurveBackups::deviceOf(list.first().path), rig->dev.description());
        QVERIFY(qAbs(list.first().when.secsTo(QDateTime::currentDateTime())) < 60);

        // A second write keeps the first write's curve.
        rig->win->applyPoints({{5, 100}, {95, 9000}});
        // Its own verdict, not the first write's still on show.
        rig->win->statusBar()->clearMessage();
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE(rig->statusMessage(), QString("Config written and verified"));
        list = CurveBackups().list();
        QCOMPARE(list.size(), 2);
        QCOMPARE(pointsOf(list.first().path), table);

        // Restore lists them newest first, with time and device.
        QCOMPARE(restoreEntry()->text(), QString::fromUtf8("Restore Backup…"));
        const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        // The device as the file name has it: the list opens no file.
        const QString device = rig->dev.description();
        QCOMPARE(CurveBackups::fileNamePart(device).replace('_', ' '), device);
        const QString older = QStringLiteral("%1 — %2").arg(list.at(1).when.toString(stamp), device);
        const QString newer = QStringLiteral("%1 — %2").arg(list.at(0).when.toString(stamp), device);
        // Two in the same second are told apart.
        rig->boxes.pickItem(older == newer ? older + " (2)" : older);
        restoreEntry()->trigger();
        QCOMPARE(rig->boxes.count(), 1);
        QCOMPARE(rig->boxes.last().title, QString("Restore Backup"));
        QCOMPARE(rig->boxes.last().items.size(), 2);
        QCOMPARE(rig->boxes.last().items.first(), newer);
        QCOMPARE(rig->win->curveModel()->points(), before);
        QCOMPARE(rig->action("actionUndo")->text(), QString("&Undo Restore Backup"));
    }

    // Fifty backups named in the future (a clock that ran ahead) do not
    // push out the one a write makes today.
    void futureNamesDoNotPushOutToday()
    {
        const QDir dir(CurveBackups().folder());
        QVERIFY(QDir().mkpath(dir.path()));
        const QDateTime future = QDateTime::currentDateTime().addYears(3);
        for (int i = 0; i < CurveBackups::kept; ++i) {
            QFile f(dir.filePath(future.addSecs(i).toString("yyyyMMdd-HHmmss-zzz") + "_Fan.fancfg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("10,100\n20,200\n");
        }
        rig->win->applyPoints(table);
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE(rig->statusMessage(), QString("Config written and verified"));
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        const QStringList names = dir.entryList({today + "-*.fancfg"}, QDir::Files);
        QCOMPARE(names.size(), 1);
        QCOMPARE(pointsOf(dir.filePath(names.first())), before);
        QCOMPARE(dir.entryList(QDir::Files).size(), CurveBackups::kept);
    }

    void backupBeforeFactoryReset()
    {
        QSignalSpy reset(&rig->dev, &FanDevice::factoryResetDone);
        rig->boxes.press(QMessageBox::Yes);
        rig->action("actionFactory_Reset")->trigger();
        QVERIFY(reset.wait(3000));
        const QList<CurveBackups::Entry> list = CurveBackups().list();
        QCOMPARE(list.size(), 1);
        QCOMPARE(pointsOf(list.first().path), before);
        // The reset is followed by a read of the factory curve.
        QTRY_COMPARE(rig->win->curveModel()->points(), (Points{{20, 1200}, {100, 4800}}));
    }

    // Another device on the next connection: its own curve is what a reset
    // replaces, so that is what the backup must hold, not the curve read from
    // the device before.
    void backupAfterReconnectHoldsTheNewDevice()
    {
        FanDevice other;
        other.setDescription(QStringLiteral("Norvane Tachra2 fan emulator 3.2Z bench 2"));
        other.setCurve({{20, 1500, 0, 0, 0}, {80, 4400, 0, 0, 0}});
        QVERIFY(other.start());
        qputenv("TACHRA2_EXTRA_PORTS", (rig->dev.portPath() + QLatin1Char(':') + other.portPath()).toLocal8Bit());
        rig->dev.unplug();
        QTRY_COMPARE(rig->page(), int(NVTachRA::P_Init));
        rig->button("rescanTool")->click();
        const int at = rig->combo()->findText(other.portPath());
        QVERIFY(at >= 0);
        rig->combo()->setCurrentIndex(at);
        rig->button("connectButton")->click();
        QTRY_VERIFY(other.commands().contains(QStringLiteral("r")) && rig->win->state() == NVTachRA::S_Idle);

        QSignalSpy reset(&other, &FanDevice::factoryResetDone);
        rig->boxes.press(QMessageBox::Yes);
        rig->action("actionFactory_Reset")->trigger();
        QVERIFY(reset.wait(3000));
        const QList<CurveBackups::Entry> list = CurveBackups().list();
        QCOMPARE(list.size(), 1);
        QCOMPARE(CurveBackups::deviceOf(list.first().path), other.description());
        QCOMPARE(pointsOf(list.first().path), (Points{{20, 1500}, {80, 4400}}));
    }

    // On the Status page, before any read, a reset reads the curve first
    // for its backup; when that read fails the user decides.
    void resetBeforeAnyRead_data()
    {
        QTest::addColumn<bool>("brokenRead");
        QTest::addColumn<int>("answer"); // to the question about going on without a backup
        QTest::addColumn<bool>("resets");
        QTest::newRow("curve read") << false << int(QMessageBox::NoButton) << true;
        QTest::newRow("read fails, reset anyway") << true << int(QMessageBox::Yes) << true;
        QTest::newRow("read fails, no reset") << true << int(QMessageBox::No) << false;
    }
    void resetBeforeAnyRead()
    {
        QFETCH(bool, brokenRead);
        QFETCH(int, answer);
        QFETCH(bool, resets);
        rig.reset(new ConsoleRig);
        rig->dev.setCurve({{10, 800, 0, 0, 0}, {50, 3000, 0, 0, 0}, {90, 5000, 0, 0, 0}});
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        rig->dev.setInvalidPointReply(brokenRead);
        rig->dev.clearCommands();
        QSignalSpy reset(&rig->dev, &FanDevice::factoryResetDone);
        rig->boxes.press(QMessageBox::Yes);
        if (brokenRead)
            rig->boxes.press(QMessageBox::StandardButton(answer));
        rig->action("actionFactory_Reset")->trigger();
        if (brokenRead) {
            QVERIFY(rig->boxes.waitForBoxes(2));
            const BoxAnswerer::Box asked = rig->boxes.boxes().at(1);
            QCOMPARE(asked.title, QString("Factory Reset"));
            QCOMPARE(asked.text, QString("The device's curve could not be read, so no backup of it can be kept."));
            QCOMPARE(asked.informativeText, QString("Reset the device without a backup?"));
            QCOMPARE(asked.defaultButton, QString("&No"));
        }
        if (resets)
            QVERIFY(reset.wait(3000));
        QVERIFY(settled());
        const QStringList sent = rig->dev.commands();
        const int resetAt =
            sent.indexOf(QString::fromLatin1(FanProtocol::factoryResetCommand(FanSession::storedFactoryResetCode())));
        QCOMPARE(resetAt >= 0, resets);
        // The read came first.
        QVERIFY(sent.indexOf("L") >= 0);
        QVERIFY(!resets || sent.indexOf("L") < resetAt);
        const QList<CurveBackups::Entry> list = CurveBackups().list();
        QCOMPARE(list.size(), brokenRead ? 0 : 1);
        if (!brokenRead)
            QCOMPARE(pointsOf(list.first().path), before);
        QCOMPARE(rig->dev.curve().size(), resets ? 2 : 3);
    }

    // A backup that cannot be saved is no secret: the user decides whether
    // the write or the reset goes on without it.
    void backupNotSaved_data()
    {
        QTest::addColumn<bool>("write"); // else a factory reset
        QTest::addColumn<bool>("goOn");
        QTest::newRow("write, go on") << true << true;
        QTest::newRow("write, stop") << true << false;
        QTest::newRow("reset, go on") << false << true;
        QTest::newRow("reset, stop") << false << false;
    }
    void backupNotSaved()
    {
        QFETCH(bool, write);
        QFETCH(bool, goOn);
        // A file where the folder belongs: no backup can be written there,
        // as in a folder without rights or on a full disk.
        const QString folder = CurveBackups().folder();
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy written(&rig->dev, &FanDevice::curveWritten);
        QSignalSpy reset(&rig->dev, &FanDevice::factoryResetDone);
        if (write) {
            rig->win->applyPoints(table);
            rig->boxes.press(goOn ? QMessageBox::Yes : QMessageBox::No);
            rig->button("cfgWriteButton")->click();
        } else {
            rig->boxes.press(QMessageBox::Yes);
            rig->boxes.press(goOn ? QMessageBox::Yes : QMessageBox::No);
            rig->action("actionFactory_Reset")->trigger();
        }
        QVERIFY(rig->boxes.waitForBoxes(write ? 1 : 2));
        const BoxAnswerer::Box asked = rig->boxes.last();
        QCOMPARE(asked.title, write ? QString("Write Config") : QString("Factory Reset"));
        QCOMPARE(asked.text, QString("The device's curve could not be saved as a backup in %1.").arg(folder));
        QCOMPARE(asked.textFormat, Qt::PlainText);
        QCOMPARE(asked.informativeText,
                 write ? QString("Write without a backup?") : QString("Reset the device without a backup?"));
        QCOMPARE(asked.defaultButton, QString("&No"));
        if (goOn)
            QVERIFY((write ? written : reset).wait(3000));
        QVERIFY(settled());
        QCOMPARE(written.size(), int(write && goOn));
        QCOMPARE(reset.size(), int(!write && goOn));
        QCOMPARE(rig->dev.curve().size(), !goOn ? 3 : write ? 4 : 2);
        QVERIFY(QFileInfo(folder).isFile());
    }

    // While a read or a write runs the list is refused: a read's end would
    // put the device's curve over the restored one at once.
    void restoreRefusedWhileBusy_data()
    {
        QTest::addColumn<bool>("write"); // else a read
        QTest::newRow("during a read") << false;
        QTest::newRow("during a write") << true;
    }
    void restoreRefusedWhileBusy()
    {
        QFETCH(bool, write);
        QVERIFY(!CurveBackups().save({{5, 100}, {95, 9000}}, "earlier").isEmpty());
        rig->dev.setReplyDelay(60);
        if (write)
            rig->win->applyPoints(table);
        rig->button(write ? "cfgWriteButton" : "cfgReadButton")->click();
        QCOMPARE(rig->win->state(), write ? NVTachRA::S_WriteConfig : NVTachRA::S_ReadConfig);
        rig->boxes.press(QMessageBox::Ok);
        restoreEntry()->trigger();
        QVERIFY(rig->boxes.waitForBoxes(1));
        QCOMPARE(rig->boxes.last().kind, BoxAnswerer::Message);
        QCOMPARE(rig->boxes.last().title, QString("Restore Backup"));
        QCOMPARE(rig->boxes.last().text, QString("The device is busy. Please wait"));
        QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(),
                                  write ? QString("Config written and verified") : QString("Config read"), 8000);
        QCOMPARE(rig->win->curveModel()->points(), write ? table : before);
        QCOMPARE(rig->boxes.count(), 1);
    }

    // What the list shows of a backup is plain, one line and bounded,
    // whatever the device called itself or a hand-made file says: the
    // device's own words, read when its backup is the one shown.
    void listIsPlainAndBounded()
    {
        const QString device = "<b>Fan</b>\n\t" + QString(300, 'x') + QChar(0x202e);
        QVERIFY(!CurveBackups().save(table, device).isEmpty());
        QFile hand(QDir(CurveBackups().folder()).filePath("20260101-120000-000_hand.fancfg"));
        QVERIFY(hand.open(QIODevice::WriteOnly));
        hand.write("10,100\n90,900\n# Device: \x1b[31mred\x07 <i>i</i>" + QByteArray(500, 'y') + "\n");
        hand.close();
        QStringList shown; // the dialog's text for each backup it showed
        rig->boxes.leaveOpen();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *dialog = rig->win->findChild<QInputDialog *>();
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->textFormat() != Qt::PlainText)
                    shown << "not plain: " + label->text();
            shown << dialog->labelText();
            // The user picks the other backup in the list.
            auto *combo = dialog->findChild<QComboBox *>();
            QTest::keyClick(combo, Qt::Key_Down);
            shown << dialog->labelText();
            dialog->reject();
        });
        look.start(20);
        restoreEntry()->trigger();
        QCOMPARE(rig->boxes.count(), 1);
        const QStringList items = rig->boxes.last().items;
        QCOMPARE(items.size(), 2);
        const QString dash = QString::fromUtf8(" — ");
        for (const QString &item : items) {
            // The time, the dash and at most 40 characters of the file name.
            QVERIFY2(item.size() <= 19 + dash.size() + 40, qPrintable(item));
            for (const QChar c : item)
                QVERIFY2(c.isPrint(), qPrintable(item));
        }
        QVERIFY2(items.at(0).contains(dash + "b Fan  b   xxx"), qPrintable(items.at(0)));
        QCOMPARE(items.at(1), "2026-01-01 12:00:00" + dash + "hand");
        QCOMPARE(shown.size(), 2);
        for (const QString &text : shown) {
            QVERIFY2(text.startsWith("Backup:\nDevice: "), qPrintable(text));
            const QString words = text.mid(QString("Backup:\nDevice: ").size());
            // At most 80 characters of the device, cut with an ellipsis.
            QVERIFY2(words.size() <= 80 && words.endsWith(QChar(0x2026)), qPrintable(words));
            for (const QChar c : words)
                QVERIFY2(c.isPrint(), qPrintable(text));
        }
        QVERIFY2(shown.at(0).contains("<b>Fan</b>  xxx"), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).contains(" [31mred  <i>i</i>yyy"), qPrintable(shown.at(1)));
        QCOMPARE(rig->win->curveModel()->points(), before);
    }

    // Labels of backups made in one second are told apart by a count, also
    // where a device's name looks like a counted label.
    void labelsToldApart()
    {
        const QDateTime second(QDate(2026, 12, 19), QTime(12, 0, 0));
        QList<CurveBackups::Entry> entries;
        for (int i = 0; i < 3000; ++i)
            entries << CurveBackups::Entry{QString(), second.addMSecs(i % 1000), "Fan", 0};
        entries << CurveBackups::Entry{QString(), second, "Fan (2)", 0};
        const QStringList labels = NVTachRA::backupLabels(entries);
        QCOMPARE(labels.size(), entries.size());
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
        const QString plain = QString::fromUtf8("2026-12-19 12:00:00 — Fan");
        QCOMPARE(labels.at(0), plain);
        QCOMPARE(labels.at(1), plain + " (2)");
        QCOMPARE(labels.at(2999), plain + " (3000)");
        // "Fan (2)" as a device's own name was taken by the second backup.
        QCOMPARE(labels.last(), plain + " (2) (2)");
    }

    // A refused question leaves no backup; no backups, no list.
    void nothingWrittenNothingKept()
    {
        rig->boxes.press(QMessageBox::No);
        rig->action("actionFactory_Reset")->trigger();
        QCOMPARE(CurveBackups().list().size(), 0);
        rig->boxes.press(QMessageBox::Ok);
        restoreEntry()->trigger();
        QCOMPARE(rig->boxes.count(), 2);
        QCOMPARE(rig->boxes.last().text, QString("There are no backups yet."));
        QCOMPARE(rig->win->curveModel()->points(), before);
    }

    // Undo and Redo during the read-back do not disturb the check.
    void undoDuringTheReadBack()
    {
        rig->win->applyPoints(table);
        rig->dev.setReplyDelay(30);
        bool undone = false;
        QObject::connect(&rig->dev, &FanDevice::commandReceived, rig->win.get(), [&](const QString &line) {
            if (line == QLatin1String("k01") && !undone) {
                undone = rig->action("actionUndo")->isEnabled();
                rig->action("actionUndo")->trigger();
            }
        });
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(), QString("Config written and verified"), 5000);
        QVERIFY(undone);
        QCOMPARE(rig->win->curveModel()->points(), before);
        // The device holds the table that was written, not the one shown;
        // the mark takes the place of the verdict.
        QVERIFY(!rig->child<QLabel>("unwrittenLabel")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(rig->child<QLabel>("unwrittenLabel")->isVisible(), 8000);
        QVERIFY(rig->statusMessage().isEmpty());
    }
};

TACHRA2_TEST_MAIN(TestConsoleBackups)
#include "tst_consolebackups.moc"
