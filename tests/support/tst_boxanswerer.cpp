// The box answerer itself: a box the program takes away before anyone could
// read it must not pass for one the user answered.
#include "boxanswerer.h"
#include "testmain.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

class TestBoxAnswerer : public QObject
{
    Q_OBJECT

private slots:
    void boxClosedByTheProgramIsNotAnswered_data()
    {
        QTest::addColumn<int>("closeAfterMs"); // -1: the program leaves it to the user
        QTest::addColumn<bool>("deleted");     // taken away by deleting it
        QTest::addColumn<bool>("byUser");
        QTest::newRow("left to the user") << -1 << false << true;
        QTest::newRow("closed at once") << 0 << false << false;
        QTest::newRow("closed after 15 ms") << 15 << false << false;
        QTest::newRow("deleted after 15 ms") << 15 << true << false;
    }

    void boxClosedByTheProgramIsNotAnswered()
    {
        QFETCH(int, closeAfterMs);
        QFETCH(bool, deleted);
        QFETCH(bool, byUser);
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        boxes.press(QMessageBox::Yes); // for the next box
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Firmware Update"),
                            QStringLiteral("Communication error: SET_ADDRESS"), QMessageBox::Ok);
        if (closeAfterMs >= 0)
            QTimer::singleShot(closeAfterMs, box, [box, deleted] {
                if (deleted)
                    delete box.data();
                else
                    box->done(QMessageBox::Cancel);
            });
        box->exec();
        QVERIFY(boxes.waitForBoxes(1));
        const BoxAnswerer::Box seen = boxes.last();
        QCOMPARE(seen.text, QStringLiteral("Communication error: SET_ADDRESS"));
        QCOMPARE(seen.closedByProgram, !byUser);
        QCOMPARE(seen.answeredByUser(), byUser);
        delete box.data();

        // Either way the first answer was used up: the next box gets the next.
        QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("t"), QStringLiteral("next?")), QMessageBox::Yes);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.last().answeredByUser());
    }

    void ownDialogIsFilledIn()
    {
        BoxAnswerer boxes;
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("RS485 Line"));
        QString seenTitle;
        boxes.fill([&](QDialog *d) {
            seenTitle = d->windowTitle();
            d->accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(seenTitle, QStringLiteral("RS485 Line"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, BoxAnswerer::Dialog);
        QCOMPARE(boxes.last().answeredWith, QStringLiteral("<filled>"));
        QVERIFY(boxes.last().answeredByUser());
    }
};

TACHRA2_TEST_MAIN(TestBoxAnswerer)
#include "tst_boxanswerer.moc"
