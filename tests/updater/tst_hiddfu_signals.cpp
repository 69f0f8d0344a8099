#include "boxanswerer.h"
#include "dfuerrortext.h"
#include "hiddfu_worker.h"
#include "testmain.h"
#include "updaterfixture.h"

using namespace updaterfixture;

// The updater window fed by the engine: the runner's typed signals and the
// numbered thread_* slots are two doors into the same handlers, and what
// comes through either shows alike.
class TestHIDDfuSignals : public EmbeddedWindowCase
{
    Q_OBJECT

    // Hands one report of the engine to the connected window, through the
    // runner's typed signal or through the numbered slot.
    void deliver(bool typed, const QString &kind, const QString &text)
    {
        hiddfu_runner *runner = dfu->runner();
        if (kind == QLatin1String("name")) {
            if (typed)
                emit runner->deviceFound(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::ISerial)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("description")) {
            if (typed)
                emit runner->deviceDescription(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IDescr)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("stage")) {
            if (typed)
                emit runner->stageChanged(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IStatus)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("notice")) {
            if (typed)
                emit runner->notice(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::INotify)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("non-fatal")) {
            if (typed)
                emit runner->failed(dfu::Error::NonFatal, text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_error", Q_ARG(int, int(hiddfu_worker::ERR_COMM_NONF)),
                                                  Q_ARG(QVariant, text)));
        } else {
            QFAIL(qPrintable(kind));
        }
    }

    void deliverStatus(bool typed, quint32 capacity)
    {
        DFUStatus st;
        st.capacity = capacity;
        if (typed)
            emit dfu->runner()->statusRead(st);
        else
            QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IStatus)),
                                              Q_ARG(QVariant, QVariant::fromValue(st))));
    }

private slots:
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void bothDoorsShowTheSame_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where"); // the widget that shows it
        QTest::addColumn<QString>("shown");
        const QString markup = QStringLiteral("<b>Fan</b> 7");
        for (bool typed : {true, false}) {
            const char *door = typed ? "typed" : "numbered";
            QTest::addRow("device name, %s", door) << typed << "name" << markup << "infoLabel" << markup;
            QTest::addRow("description with storage, %s", door)
                << typed << "description" << markup + " S"
                << "statusBar" << markup;
            QTest::addRow("stage, %s", door) << typed << "stage" << QStringLiteral("Erasing...") << "log"
                                             << QStringLiteral("Erasing...");
            QTest::addRow("notice, %s", door) << typed << "notice" << markup << "log" << markup;
            QTest::addRow("non-fatal, %s", door)
                << typed << "non-fatal" << QStringLiteral("data bulk transfer") << "log"
                << dfuErrorText(int(dfu::Error::NonFatal), QStringLiteral("data bulk transfer"));
        }
    }

    void bothDoorsShowTheSame()
    {
        QFETCH(bool, typed);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, where);
        QFETCH(QString, shown);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        const QString logBefore = logText(dfu);
        deliver(typed, kind, text);
        if (QTest::currentTestFailed())
            return;
        if (where == QLatin1String("log")) {
            // One line more, nothing else.
            QString expected = logBefore.isEmpty() ? shown : logBefore + QLatin1Char('\n') + shown;
            QCOMPARE(logText(dfu), expected);
        } else {
            QCOMPARE(part<QLabel>(dfu, where.toLatin1().constData())->text(), shown);
        }
        // A non-fatal event is a notice: no box, and no error for the user.
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(dfu->state(), HIDDfu::S_Connected);
    }

    // Once the engine sends a non-fatal event as the notice it is logged as,
    // the line is the same one the failure door writes: not a second prefix.
    void nonFatalNoticeIsOneLine()
    {
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        const QString line = dfuErrorText(int(dfu::Error::NonFatal), QStringLiteral("data bulk transfer"));
        emit dfu->runner()->notice(line);
        emit dfu->runner()->failed(dfu::Error::NonFatal, QStringLiteral("data bulk transfer"));
        QCOMPARE(logText(dfu).count(line), 2);
        QCOMPARE(logText(dfu).count(QCoreApplication::translate("HIDDfu", "Non-fatal flashing error")), 2);
        QCOMPARE(boxes->count(), 0);
    }

    // A status read is kept for the question before a flash, and only there.
    void statusReadFeedsTheQuestion_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed") << true;
        QTest::newRow("numbered") << false;
    }

    void statusReadFeedsTheQuestion()
    {
        QFETCH(bool, typed);
        const QByteArray image = sampleImage(700);
        const QString path = writePackage(dir, "fan.dfu", image, board, "Fan 3.2");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        const QString logBefore = logText(dfu);
        deliverStatus(typed, 4321);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(logText(dfu), logBefore);
        boxes->press(QMessageBox::No);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        QVERIFY2(boxes->last().informativeText.endsWith(
                     tr("Free space on the device: %1 bytes").arg(QLocale().toString(4321))),
                 qPrintable(boxes->last().informativeText));
        QTRY_COMPARE(page(dfu), 0);
    }
};

TACHRA2_TEST_MAIN(TestHIDDfuSignals)
#include "tst_hiddfu_signals.moc"
