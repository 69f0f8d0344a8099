// Small pieces of the engine at their edges: the words for every package
// error, and the bootloader lock held, held again, released and asked about
// by one program.
#include "dfupackage.h"
#include "flashlock.h"
#include "packagetexts.h"
#include "testmain.h"

class tst_EngineEdges : public QObject
{
    Q_OBJECT

private slots:
    void headerErrorTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("ioError");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << int(dfupkg::HeaderError::None) << QString() << QString();
        QTest::newRow("too short") << int(dfupkg::HeaderError::TooShort) << QString()
                                   << "Firmware package fw.dfu is invalid";
        QTest::newRow("bad magic") << int(dfupkg::HeaderError::BadMagic) << QString()
                                   << "fw.dfu is not a firmware package";
        QTest::newRow("description range")
            << int(dfupkg::HeaderError::DescriptionRange) << QString() << "Firmware package fw.dfu is invalid";
        QTest::newRow("read error, reason known") << int(dfupkg::HeaderError::ReadError) << "Input/output error"
                                                  << "Cannot read from fw.dfu: Input/output error";
        QTest::newRow("read error, no reason")
            << int(dfupkg::HeaderError::ReadError) << QString() << "Cannot read from fw.dfu: read error";
    }
    void headerErrorTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, ioError);
        QFETCH(QString, text);
        dfupkg::FirmwareHeader h;
        h.error = dfupkg::HeaderError(error);
        h.ioError = ioError;
        QCOMPARE(dfupkg::headerErrorText(h, QStringLiteral("fw.dfu")), text);
        if (ioError.isEmpty())
            QCOMPARE(dfupkg::headerErrorText(h.error, QStringLiteral("fw.dfu")), text);
    }

    // The data package's text ends at its first zero byte; no text writes
    // an empty text field.
    void dataPackageText()
    {
        const QList<PackageEntry> entries{{0x10, 0, 4}};
        QByteArray header = dfupkg::dataPackageHeader(QString(), entries);
        QCOMPARE(header.size(), 16 + 12);
        const QByteArray text = QByteArray("tab\0les").toBase64(QByteArray::OmitTrailingEquals);
        QByteArray bytes = dfupkg::dataPackageHeader(QStringLiteral("x"), entries);
        // Put a text with a zero byte in place of "x".
        bytes.chop(QByteArray("x").toBase64(QByteArray::OmitTrailingEquals).size() + 4);
        const quint32 n = quint32(text.size());
        bytes.append(char(n & 0xFF)).append(char(0)).append(char(0)).append(char(0)).append(text);
        bytes.append("dddd");
        const dfupkg::DataPackage p = dfupkg::parseDataPackage(bytes);
        QVERIFY(p.hasText);
        QCOMPARE(p.text, QStringLiteral("tab"));
    }

    // Letters, digits and -_. stand; anything else is escaped byte by byte.
    void lockFileNames()
    {
        QVERIFY(FlashLock::fileNameFor(QStringLiteral("aZ9-_.:\u00e9/"))
                    .endsWith(QStringLiteral("/LCK..tachra2-aZ9-_.%3a%c3%a9%2f")));
    }

    void lockHeldByOneProgram()
    {
        FlashLock lock(QStringLiteral("usb-0483-5750-EDGE"));
        QVERIFY(!lock.isHeld());
        lock.release(); // nothing held: nothing happens
        QCOMPARE(lock.acquire(), FlashLock::Result::Held);
        QVERIFY(lock.isHeld());
        QVERIFY(QFile::exists(lock.fileName()));
        QCOMPARE(lock.acquire(), FlashLock::Result::Held); // again: still ours
        {
            FlashLock other(QStringLiteral("usb-0483-5750-EDGE"));
            QCOMPARE(other.acquire(), FlashLock::Result::Busy);
            QCOMPARE(other.holderPid(), QCoreApplication::applicationPid());
            QVERIFY(!other.isHeld());
        } // the refused one leaves the holder's file alone
        QVERIFY(QFile::exists(lock.fileName()));
        lock.release();
        QVERIFY(!lock.isHeld());
        QVERIFY(!QFile::exists(lock.fileName()));
        QCOMPARE(flashLockBusyText(0),
                 QStringLiteral("Another program is writing to this bootloader. Wait until it has finished, then try "
                                "again."));
    }
};

TACHRA2_TEST_MAIN(tst_EngineEdges)
#include "tst_engineedges.moc"
