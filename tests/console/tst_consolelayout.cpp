#include "consolerig.h"
#include "settingskeys.h"

#include "curveplot.h"
#include "translators.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLayout>
#include <QTableView>

// The window's first size, in English and in Russian, through the real
// window against the simulated fan emulator: the table with its headers,
// the plot and the status bar's texts fit, and a message never runs into
// the permanent readings.
class TestConsoleLayout : public QObject
{
    Q_OBJECT
    QList<QTranslator *> translators;

    // Where on the bar a message may be drawn: up to the first permanent
    // widget shown.
    static int messageRoom(QStatusBar *bar)
    {
        int right = bar->width();
        for (QWidget *w : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (w->objectName() == "statusLabel" || w->objectName() == "unwrittenLabel"))
                right = qMin(right, w->geometry().left());
        return right;
    }

private slots:
    void init() { tachra2test::freshSettings(); }
    void cleanup() { removeTranslators(translators); }

    void firstSize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dutyHeader");
        QTest::newRow("English") << "en"
                                 << "Duty, %";
        QTest::newRow("Russian") << "ru" << QString::fromUtf8("Скважность, %");
    }
    void firstSize()
    {
        QFETCH(QString, language);
        QFETCH(QString, dutyHeader);
        QSettings().setValue(settingskeys::Language, language);
        translators = loadTranslators();
        ConsoleRig rig;
        QStringList cut; // every message that did not fit where it was shown
        QVERIFY(rig.start());
        QStatusBar *bar = rig.win->statusBar();
        QObject::connect(bar, &QStatusBar::messageChanged, [&](const QString &m) {
            if (m.isEmpty())
                return;
            bar->layout()->activate();
            const int needed = bar->fontMetrics().horizontalAdvance(m) + 8;
            if (needed > messageRoom(bar))
                cut << QStringLiteral("%1 (%2 px, room %3)").arg(m).arg(needed).arg(messageRoom(bar));
        });
        QVERIFY(rig.connectAndSettle());
        QTRY_VERIFY(!rig.statusLabel().isEmpty());
        rig.action("actionConfig")->trigger();
        QTRY_COMPARE(rig.statusMessage(), QCoreApplication::translate("NVTachRA", "Config read"));

        // The plot at least 320 × 240.
        auto *plot = rig.child<CurvePlot>("curvePlot");
        QVERIFY2(plot->width() >= 320 && plot->height() >= 240,
                 qPrintable(QStringLiteral("%1 × %2").arg(plot->width()).arg(plot->height())));
        // Both headers whole.
        auto *table = rig.child<QTableView>("curveTable");
        QHeaderView *header = table->horizontalHeader();
        QCOMPARE(rig.win->curveModel()->headerData(0, Qt::Horizontal).toString(), dutyHeader);
        for (int i = 0; i < header->count(); ++i)
            QVERIFY2(header->sectionSize(i) >= header->sectionSizeHint(i),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(rig.win->curveModel()->headerData(i, Qt::Horizontal).toString())
                                    .arg(header->sectionSize(i))
                                    .arg(header->sectionSizeHint(i))));
        // The page's own texts at their full width.
        for (QWidget *w : rig.child<QWidget>("configPage")->findChildren<QCheckBox *>())
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));

        // The messages of a write, and the mark alone beside the readings.
        rig.win->applyPoints({{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}});
        auto *mark = rig.child<QLabel>("unwrittenLabel");
        QVERIFY(mark->isVisible());
        bar->layout()->activate();
        QVERIFY2(mark->geometry().right() < rig.child<QLabel>("statusLabel")->geometry().left() ||
                     mark->geometry().left() > rig.child<QLabel>("statusLabel")->geometry().right(),
                 "the mark overlaps the readings");
        QVERIFY(mark->width() >= mark->sizeHint().width());
        const QString verified = QCoreApplication::translate("NVTachRA", "Config written and verified");
        rig.button("cfgWriteButton")->click();
        QTRY_COMPARE(rig.statusMessage(), verified);
        QVERIFY(!mark->isVisible());
        QVERIFY(rig.messages.contains(QCoreApplication::translate("NVTachRA", "Config read")));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    }
};

TACHRA2_TEST_MAIN(TestConsoleLayout)
#include "tst_consolelayout.moc"
