/*
 * Tests the countdown message box in two ways. Tests that watch the countdown build a box
 * themselves, show it without blocking and step it through its timeout slot, so a count of five
 * needs no five-second wait. The others call the static functions, which return only once the box
 * is answered; a BoxAnswerer must therefore be told beforehand whether to press, cancel or leave
 * the box alone, and its record of what the box showed is checked afterwards. When the box is left
 * alone, its own timer has to end it.
 */
#include "boxanswerer.h"
#include "qautoclosemessagebox.h"
#include "testmain.h"

#include <QPushButton>
#include <functional>

using Box = QAutoCloseMessageBox;
using Call = std::function<QMessageBox::StandardButton(QWidget *parent)>;
// Lets a whole static call, with its arguments bound, travel as a test data value.
Q_DECLARE_METATYPE(Call)

class TestAutoCloseMessageBox : public QObject
{
    Q_OBJECT
private:
    // Calls the slot by its name, so renaming it breaks this at run time, not at compile time. A
    // failed QVERIFY here marks the test as failed but returns only from this helper; the calling
    // test runs on.
    static void tick(Box &box) { QVERIFY(QMetaObject::invokeMethod(&box, "d_timeout")); }
    // Finds the timer as a child object of the box, so it needs no accessor in the class. The
    // result is null if the box has no such child.
    static QTimer *countdown(Box &box) { return box.findChild<QTimer *>(); }

private slots:
    // Follows one full countdown from 5: the label shows 5 on opening, four ticks take it to 1,
    // and the fifth presses the button instead of showing 0.
    void countdownTexts()
    {
        Box box(QMessageBox::Warning, QStringLiteral("Read Config"), QStringLiteral("The device is busy. Please wait"),
                QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setTimeout(5);
        QPushButton *ok = box.defaultButton();
        // Taken before show(), which adds the suffix; every later label is compared with this
        // text.
        const QString plain = ok->text();
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        QCOMPARE(ok->text(), plain + QStringLiteral(" (5)"));
        QVERIFY(countdown(box)->isActive());
        QCOMPARE(countdown(box)->interval(), 1000);
        for (int left = 4; left >= 1; --left) {
            tick(box);
            QCOMPARE(ok->text(), plain + QStringLiteral(" (%1)").arg(left));
            QCOMPARE(box.remaining(), left);
        }
        QCOMPARE(finished.count(), 0);
        tick(box);
        // wait() succeeds only for a signal that arrives while it runs, so this also requires the
        // box to finish from the event loop after the tick has returned, not inside the tick.
        QVERIFY(finished.wait(2000));
        QCOMPARE(box.clickedButton(), ok);
        QVERIFY(!countdown(box)->isActive());
        QVERIFY(!box.isVisible());
        // The suffix stays: the text is not restored after closing.
        QCOMPARE(ok->text(), plain + QStringLiteral(" (1)"));
    }

    // A box closed in mid-count starts over from the full timeout when shown again. The label left
    // at " (2)" must become " (3)", with the old suffix replaced and not extended to " (2) (3)".
    void showingAgainCountsAgain()
    {
        Box box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setTimeout(3);
        box.show();
        // Cuts the label at the first " (", so "OK (3)" gives "OK".
        const QString plain = box.defaultButton()->text().section(QLatin1String(" ("), 0, 0);
        tick(box);
        box.defaultButton()->click();
        QVERIFY(!countdown(box)->isActive());
        box.show();
        QCOMPARE(box.defaultButton()->text(), plain + QStringLiteral(" (3)"));
        QCOMPARE(box.remaining(), 3);
        box.done(0);
    }

    // Before the box is shown, the remaining count follows the timeout. Setting 7 a second time
    // must stay silent, so the spy still holds one signal.
    void timeoutProperty()
    {
        Box box;
        QSignalSpy changed(&box, &Box::timeoutChanged);
        QCOMPARE(box.timeout(), 0);
        QVERIFY(box.setProperty("timeout", 7));
        QCOMPARE(box.timeout(), 7);
        QCOMPARE(box.remaining(), 7);
        box.setTimeout(7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 7);
        QCOMPARE(box.property("timeout").toInt(), 7);
    }

    // A new timeout takes effect in a running countdown: after the change from 5 to 10 the next
    // tick shows 9, where the old count would have shown 4.
    void changingTimeoutWhileCounting()
    {
        Box box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setTimeout(5);
        box.show();
        const QString plain = box.defaultButton()->text().section(QLatin1String(" ("), 0, 0);
        box.setTimeout(10);
        tick(box);
        QCOMPARE(box.defaultButton()->text(), plain + QStringLiteral(" (9)"));
        box.done(0);
    }

    // A box built directly has no default button unless one is set, and then a timeout of 5
    // neither starts the timer nor adds a suffix. The static functions differ: given NoButton they
    // choose a default themselves, as the rows of automaticPress show.
    void noDefaultButtonNoCountdown()
    {
        Box box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        box.setTimeout(5);
        box.show();
        QVERIFY(!countdown(box)->isActive());
        QVERIFY(!box.buttons().first()->text().endsWith(QLatin1Char(')')));
        box.done(0);
    }

    void lostDefaultButtonStopsTheTimer()
    {
        Box box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Ok);
        // With a count of 1 the next tick would press the button, so this tick meets the case
        // where there is nothing left to press: the timer stops and the box stays open.
        box.setTimeout(1);
        box.show();
        // The box hands the removed button over to its caller.
        QScopedPointer<QAbstractButton> removed(box.button(QMessageBox::Ok));
        box.removeButton(removed.data());
        tick(box);
        QVERIFY(!countdown(box)->isActive());
        QVERIFY(box.isVisible());
        box.done(0);
    }

    // The first two rows name no default button and expect the box to pick Ok, or Yes out of Yes
    // and No. The last row names Cancel, so the countdown can also end in a rejecting button, and
    // passes the timeout as the last argument instead of the first.
    void automaticPress_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok") << Call([](QWidget *p) {
            return Box::warning(1, p, QStringLiteral("Read Config"), QStringLiteral("The device is busy. Please wait"),
                                QMessageBox::Ok, QMessageBox::NoButton);
        }) << QStringLiteral("OK (1)")
                            << int(QMessageBox::Ok);
        QTest::newRow("yes of yes/no") << Call([](QWidget *p) {
            return Box::question(1, p, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::NoButton);
        }) << QStringLiteral("&Yes (1)")
                                       << int(QMessageBox::Yes);
        QTest::newRow("named default") << Call([](QWidget *p) {
            return Box::critical(p, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel, 1);
        }) << QStringLiteral("Cancel (1)")
                                       << int(QMessageBox::Cancel);
    }
    void automaticPress()
    {
        QFETCH(Call, call);
        QFETCH(QString, defaultText);
        QFETCH(int, expected);
        BoxAnswerer answerer;
        answerer.leaveOpen();
        // A one-second countdown: the real timer presses the button.
        QCOMPARE(int(call(nullptr)), expected);
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.last().defaultButton, defaultText);
    }

    // With a timeout of 0 the label must be exactly "OK", without a suffix, and the box waits for
    // the answer like an ordinary one.
    void ordinaryWithoutTimeout()
    {
        BoxAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QCOMPARE(
            Box::warning(0, nullptr, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, QMessageBox::NoButton),
            QMessageBox::Ok);
        QCOMPARE(answerer.last().buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(answerer.last().defaultButton, QStringLiteral("OK"));
    }

    // Escape returns the only button of a one-button box, and No when there are Yes and No. In the
    // rows without escape, the expected value is also the button to press.
    void earlyPressOrEscape_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok pressed") << int(QMessageBox::Ok) << false << int(QMessageBox::Ok);
        QTest::newRow("escape on ok") << int(QMessageBox::Ok) << true << int(QMessageBox::Ok);
        QTest::newRow("escape on yes/no") << int(QMessageBox::Yes | QMessageBox::No) << true << int(QMessageBox::No);
        QTest::newRow("no pressed") << int(QMessageBox::Yes | QMessageBox::No) << false << int(QMessageBox::No);
    }
    void earlyPressOrEscape()
    {
        QFETCH(int, buttons);
        QFETCH(bool, escape);
        QFETCH(int, expected);
        BoxAnswerer answerer;
        if (escape)
            answerer.cancel();
        else
            answerer.press(QMessageBox::StandardButton(expected));
        QCOMPARE(int(Box::warning(5, nullptr, QStringLiteral("t"), QStringLiteral("x"),
                                  QMessageBox::StandardButtons(buttons), QMessageBox::NoButton)),
                 expected);
        // The suffix still shows the full count, so the answer came before the first tick and not
        // from the countdown.
        QVERIFY(answerer.last().defaultButton.endsWith(QLatin1String(" (5)")));
    }

    void everyKindAndForm_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        const QMessageBox::StandardButtons ok = QMessageBox::Ok;
        const auto no = QMessageBox::NoButton;
        const QString t = QStringLiteral("Title"), x = QStringLiteral("Text");
        // Each static function has three overloads that differ in parameter order. The exact
        // pointer types here select the overload when the same name, such as &Box::critical, is
        // given three times below.
        struct Kind
        {
            const char *name;
            QMessageBox::Icon icon;
            QMessageBox::StandardButton (*a)(int, QWidget *, const QString &, const QString &,
                                             QMessageBox::StandardButtons, QMessageBox::StandardButton);
            QMessageBox::StandardButton (*b)(QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                             QMessageBox::StandardButton, int);
            QMessageBox::StandardButton (*c)(QWidget *, const QString &, int, const QString &,
                                             QMessageBox::StandardButtons, QMessageBox::StandardButton);
        };
        const Kind kinds[] = {
            {"critical", QMessageBox::Critical, &Box::critical, &Box::critical, &Box::critical},
            {"information", QMessageBox::Information, &Box::information, &Box::information, &Box::information},
            {"question", QMessageBox::Question, &Box::question, &Box::question, &Box::question},
            {"warning", QMessageBox::Warning, &Box::warning, &Box::warning, &Box::warning},
        };
        // The lambdas run after this function has returned, so they must capture by value; [=]
        // copies the table entry that k refers to. Each kind adds five rows, the last two with an
        // empty title: it falls back to the parent's window title, or stays empty without a
        // parent.
        for (const Kind &k : kinds) {
            QTest::addRow("%s A", k.name)
                << Call([=](QWidget *p) { return k.a(0, p, t, x, ok, no); }) << int(k.icon) << t;
            QTest::addRow("%s B", k.name)
                << Call([=](QWidget *p) { return k.b(p, t, x, ok, no, 0); }) << int(k.icon) << t;
            QTest::addRow("%s C", k.name)
                << Call([=](QWidget *p) { return k.c(p, x, 0, t, ok, no); }) << int(k.icon) << t;
            QTest::addRow("%s C parent title", k.name)
                << Call([=](QWidget *p) { return k.c(p, x, 0, QString(), ok, no); }) << int(k.icon)
                << QStringLiteral("Settings");
            QTest::addRow("%s C no parent", k.name)
                << Call([=](QWidget *) { return k.c(nullptr, x, 0, QString(), ok, no); }) << int(k.icon) << QString();
        }
    }
    void everyKindAndForm()
    {
        QFETCH(Call, call);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QWidget parent;
        // Must match the title expected by the "C parent title" rows.
        parent.setWindowTitle(QStringLiteral("Settings"));
        BoxAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QCOMPARE(call(&parent), QMessageBox::Ok);
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(int(answerer.last().icon), icon);
        QCOMPARE(answerer.last().title, title);
        QCOMPARE(answerer.last().text, QStringLiteral("Text"));
        // With a timeout of 0 a plain QMessageBox could pass the checks above; the class name
        // tells them apart.
        QCOMPARE(answerer.last().className, QStringLiteral("QAutoCloseMessageBox"));
    }

    void buttonsInStandardOrder()
    {
        BoxAnswerer answerer;
        answerer.press(QMessageBox::Retry);
        // The buttons are flags joined into one value, so the order written here is lost and the
        // default cannot depend on it.
        QCOMPARE(Box::warning(0, nullptr, QStringLiteral("t"), QStringLiteral("x"),
                              QMessageBox::Retry | QMessageBox::Save | QMessageBox::Ok, QMessageBox::NoButton),
                 QMessageBox::Retry);
        // Save accepts too, but Ok comes first and becomes the default.
        QCOMPARE(answerer.last().defaultButton, QStringLiteral("OK"));
        QCOMPARE(answerer.last().buttons.size(), 3);
    }
};

TACHRA2_TEST_MAIN(TestAutoCloseMessageBox)
#include "tst_autoclosemessagebox.moc"
