/*
 * Sends synthetic drag, drop and mouse events to a DropArea and checks what it accepts, emits,
 * stores in the settings and shows. Drag cases build their payload with mimeFor() and deliver it
 * through sendEnter(), sendDrop() and sendLeave(); file dialogs are answered by a BoxAnswerer that
 * must be told its reply before the double click. init() empties the settings, so a FirmwareFile
 * value found later was written by the case itself. The last cases check the size and place of the
 * picture.
 */
#include "boxanswerer.h"
#include "droparea.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

class TestDropArea : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Creates a one-byte file in the folder that all cases share. A name used by several rows,
    // such as a.dfu, is simply overwritten. Opening is not checked here, so a case with an unusual
    // name has to check that the file exists.
    QString makeFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    }

    // The caller owns the result. Without withUrls the list is ignored and the data holds plain
    // text only.
    static QMimeData *mimeFor(const QList<QUrl> &urls, bool withUrls)
    {
        auto *mime = new QMimeData;
        if (withUrls)
            mime->setUrls(urls);
        else
            mime->setText(QStringLiteral("not a file"));
        return mime;
    }

    // Drop events start out ignored, so an accepted one was accepted by the widget. sendEvent()
    // returns after delivery, which lets the flag be read at once. The event only points to mime,
    // which must stay alive meanwhile.
    static bool sendEnter(DropArea &area, QMimeData *mime)
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &enter);
        return enter.isAccepted();
    }

    // Qt routes a drop to the widget that accepted the drag's enter, so a
    // drop is always preceded by an enter here, as in a real drag.
    static bool sendDrop(DropArea &area, QMimeData *mime)
    {
        // The result is not looked at: the drop is sent even after a refused enter, so that its
        // own refusal is tested too.
        sendEnter(area, mime);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&area, &drop);
        return drop.isAccepted();
    }

    static void sendLeave(DropArea &area)
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(&area, &leave);
    }

    static void doubleClick(DropArea &area)
    {
        QTest::mouseDClick(&area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }

private slots:
    void init() { tachra2test::freshSettings(); }

    void drags_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<bool>("withUrls");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one local file") << QStringList{"a.dfu"} << QStringList() << true << true;
        QTest::newRow("two local files") << QStringList{"a.dfu", "b.dfu"} << QStringList() << true << false;
        QTest::newRow("one remote url") << QStringList() << QStringList{"https://example.com/a.dfu"} << true << false;
        // One local file among several URLs is not enough: the drag is taken only when its single
        // URL is a local file.
        QTest::newRow("local and remote")
            << QStringList{"a.dfu"} << QStringList{"https://example.com/b.dfu"} << true << false;
        QTest::newRow("no urls") << QStringList() << QStringList() << false << false;
    }

    void drags()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, remote);
        QFETCH(bool, withUrls);
        QFETCH(bool, accepted);
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(makeFile(f));
        for (const QString &r : remote)
            urls << QUrl(r);

        DropArea area;
        area.resize(200, 150);
        QSignalSpy changed(&area, &DropArea::changed);
        QScopedPointer<QMimeData> mime(mimeFor(urls, withUrls));
        QCOMPARE(sendEnter(area, mime.data()), accepted);
        // Ends the first drag, as sendDrop() begins another with an enter of its own.
        sendLeave(area);
        QCOMPARE(sendDrop(area, mime.data()), accepted);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        if (accepted) {
            // Only read for accepted rows; the list is empty in the row without URLs.
            const QString path = urls.first().toLocalFile();
            QCOMPARE(changed.first().first().toString(), path);
            QCOMPARE(QSettings().value(settingskeys::FirmwareFile).toString(), path);
            QCOMPARE(area.text(), QStringLiteral("a.dfu"));
        } else {
            QVERIFY(!QSettings().contains(settingskeys::FirmwareFile));
            QCOMPARE(area.text(), tr("Drop firmware file<br>here"));
        }
    }

    void droppedNameIsShownAsPlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << "<b>bold<i>.dfu"
                                << "<b>bold<i>.dfu";
        // Newline, tab and escape each turn into one space, hence the space left before .dfu.
        QTest::newRow("line breaks and controls") << "fw\nsecond\tline\x1b.dfu"
                                                  << "fw second line .dfu";
        // A name as long as a file system allows is shortened for display.
        const QString longName = QString(240, QLatin1Char('n')) + ".dfu";
        // The name has 240 + 4 = 244 characters. It is shown as its first 199 and an ellipsis, 200
        // in all.
        QTest::newRow("240 characters") << longName << longName.left(199) + QChar(0x2026);
    }

    void droppedNameIsShownAsPlainText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString path = makeFile(name);
        // Fails here if the file system refused the name, rather than later in a way that would
        // seem to concern the drop.
        QVERIFY(QFileInfo::exists(path));
        DropArea area;
        QScopedPointer<QMimeData> mime(mimeFor({QUrl::fromLocalFile(path)}, true));
        QVERIFY(sendDrop(area, mime.data()));
        QCOMPARE(area.text(), shown);
        QCOMPARE(area.textFormat(), Qt::PlainText);
    }

    void moveAndLeaveAreAccepted()
    {
        DropArea area;
        QScopedPointer<QMimeData> mime(mimeFor({QUrl::fromLocalFile(makeFile("m.dfu"))}, true));
        QVERIFY(sendEnter(area, mime.data()));
        QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        // Cleared first so that acceptance must come from the widget. This matters most for the
        // leave event below, which like a plain QEvent starts out accepted.
        move.ignore();
        QApplication::sendEvent(&area, &move);
        QVERIFY(move.isAccepted());
        QDragLeaveEvent leave;
        leave.ignore();
        QApplication::sendEvent(&area, &leave);
        QVERIFY(leave.isAccepted());
    }

    void doubleClickChoosesAndRefusesDragsUntilClear()
    {
        const QString chosen = makeFile("chosen.dfu");
        DropArea area;
        area.resize(200, 150);
        area.show();
        QSignalSpy changed(&area, &DropArea::changed);
        BoxAnswerer boxes;
        boxes.chooseFile(chosen);
        doubleClick(area);
        // Waits with the event loop running, so the case does not depend on the signal having been
        // emitted before the double click returns.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), chosen);
        QCOMPARE(boxes.last().kind, BoxAnswerer::File);
        QCOMPARE(boxes.last().title, tr("Select DFU File"));
        QCOMPARE(boxes.last().nameFilters, QStringList{tr("DFU Files (*.dfu)")});
        QCOMPARE(QSettings().value(settingskeys::FirmwareFile).toString(), chosen);
        // The text stays as it was: only a drop names the file.
        QCOMPARE(area.text(), tr("Drop firmware file<br>here"));

        QScopedPointer<QMimeData> mime(mimeFor({QUrl::fromLocalFile(makeFile("other.dfu"))}, true));
        // Qt passes drag events only to widgets that accept drops, so switching that off after a
        // choice refuses the enter as well as the drop.
        QVERIFY(!area.acceptDrops());
        QVERIFY(!sendEnter(area, mime.data()));
        QVERIFY(!sendDrop(area, mime.data()));
        QCOMPARE(changed.count(), 1);

        area.clear();
        QVERIFY(area.acceptDrops());
        QVERIFY(sendEnter(area, mime.data()));
        sendLeave(area);
    }

    void secondDoubleClickStartsAtPreviousFile()
    {
        const QString first = makeFile("first.dfu");
        DropArea area;
        area.resize(200, 150);
        area.show();
        QSignalSpy changed(&area, &DropArea::changed);
        BoxAnswerer boxes;
        boxes.chooseFile(first);
        doubleClick(area);
        QTRY_COMPARE(changed.count(), 1);
        // The settings were empty, so the first dialog could not suggest this file; the second one
        // below must.
        QVERIFY(boxes.last().selectedFile != first);

        boxes.cancel();
        doubleClick(area);
        // Counts from the creation of boxes, so the first dialog is one of the two.
        QVERIFY(boxes.waitForBoxes(2));
        QCOMPARE(boxes.last().directory, QFileInfo(first).absolutePath());
        QCOMPARE(boxes.last().selectedFile, first);
        // Cancelling changes nothing.
        QCOMPARE(changed.count(), 1);
    }

    // The rows fit the smallest of a third of the width, half the height and 128, rounded down.
    // For 134x90 that is min(44, 45, 128) = 44, and for 384x256 both shares come to exactly 128. A
    // 2x1 area gives 0, so callers must cope with an empty picture.
    void pictureSide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        QTest::newRow("135x90") << 135 << 90 << 45;
        QTest::newRow("wide 90 high") << 600 << 90 << 45;
        QTest::newRow("narrow") << 134 << 90 << 44;
        QTest::newRow("tall") << 99 << 1000 << 33;
        QTest::newRow("large") << 1000 << 1000 << 128;
        QTest::newRow("just under cap") << 384 << 256 << 128;
        QTest::newRow("tiny") << 2 << 1 << 0;
    }

    void pictureSide()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        QCOMPARE(DropArea::pictureSide(width, height), side);
    }

    void pictureIsDrawnInTheLowerLeftCorner()
    {
        DropArea area;
        // Without text, the picture is all that can differ from the panel colour in the squares
        // compared.
        area.setText(QString());
        area.resize(135, 90);
        const QImage image = area.grab().toImage();
        const int s = DropArea::pictureSide(135, 90);
        // Inside the picture square something other than the panel colour
        // is drawn; the same square mirrored to the right holds only panel.
        auto differs = [&](int x0) {
            // The centre pixel (67, 45) lies to the right of the picture, which spans x 8 to 52 at
            // s = 45, so it shows the bare panel.
            const QRgb panel = image.pixel(135 / 2, 90 / 2);
            int count = 0;
            // Leaves out a margin of two pixels on each side, so edges do not count. With s = 45
            // and x0 = 8 this covers y 38 to 78 and x 10 to 50.
            for (int y = 90 - 9 - s + 2; y < 90 - 11; ++y)
                for (int x = x0 + 2; x < x0 + s - 2; ++x)
                    count += image.pixel(x, y) != panel;
            return count;
        };
        QVERIFY(differs(8) > 20);
        // The mirrored square starts at 135 - 8 - 45 = 82. A picture drawn on the wrong side, or
        // on both, would show up here.
        QCOMPARE(differs(135 - 8 - s), 0);
    }
};

// Supplies main(), which isolates the settings before the application object exists. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
TACHRA2_TEST_MAIN(TestDropArea)
#include "tst_droparea.moc"
