/*
 * Checks the Russian translations from two sides. First the catalogue itself is asked, row by row,
 * for each source text in its context. Then the translator is installed and the curve model,
 * prepareCurve, PlotFrame and computeSpline are made to show their texts. The one QTranslator
 * member is loaded before the first test and shared by both, and it has to be installed only
 * around the second.
 */
#include "boxanswerer.h"
#include "curvecheck.h"
#include "plotframe.h"
#include "rpmcurvemodel.h"
#include "spline.h"
#include "testmain.h"

#include <QTranslator>

// The Russian catalogue carries every text of the curve model and of the
// curve checks, in the context the code looks it up in.
class tst_CurveTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogueHasText_data();
    void catalogueHasText();
    void codeShowsRussian();

private:
    QTranslator russian;
};

void tst_CurveTexts::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs against an empty
    // catalogue.
    QVERIFY(russian.load(QStringLiteral(":/lang/NVTachRA_ru_RU.qm")));
}

void tst_CurveTexts::cleanupTestCase()
{
    // A failed check in codeShowsRussian returns before its own removal, so it is repeated here.
    // Removing a translator that is no longer installed does nothing.
    QCoreApplication::removeTranslator(&russian);
}

void tst_CurveTexts::catalogueHasText_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    const char *const console[] = {"Invalid Data",
                                   "Please specify at least 2 points",
                                   "Duplicate duty value %1",
                                   "The data in the table is invalid. %1",
                                   "Too many points: the device holds at most %1",
                                   "Duty values must not repeat!"};
    for (const char *s : console)
        QTest::newRow(s) << "NVTachRA" << s;
    for (const char *s : {"%1% -> %2rpm", "Duty, %", "Speed, rpm"})
        QTest::newRow(s) << "RPMCurveModel" << s;
}

void tst_CurveTexts::catalogueHasText()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    // The catalogue is asked directly, so it need not be installed. An entry it lacks comes back
    // empty.
    const QString t = russian.translate(context.toLatin1(), source.toUtf8());
    QVERIFY2(!t.isEmpty(), qPrintable(source));
    QVERIFY(t != source);
    // Placeholders survive translation.
    for (const QString &ph : {QStringLiteral("%1"), QStringLiteral("%2")})
        QCOMPARE(t.contains(ph), source.contains(ph));
}

void tst_CurveTexts::codeShowsRussian()
{
    QCoreApplication::installTranslator(&russian);
    RPMCurveModel model;
    model.insertRows(0, 2);
    model.setPoint(0, {25, 1720});
    // The same duty as row 0: setPoint accepts it, and prepareCurve then has to refuse the table.
    model.setPoint(1, {25, 1000});
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Скважность, %"));
    QCOMPARE(model.index(0, 0).data(Qt::StatusTipRole).toString(), QString::fromUtf8("25% -> 1720 об/мин"));

    BoxAnswerer boxes;
    QVERIFY(!prepareCurve(model, nullptr, nullptr, nullptr));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QString::fromUtf8("Неверные данные"));
    QCOMPARE(boxes.last().text, QString::fromUtf8("Повторяющееся значение скважности 25"));

    // The limit is named in either language.
    model.removeRows(0, model.rowCount());
    model.insertRows(0, maxPoints + 1);
    // Duties 0, 3, 6 and so on up to 27 * 3 = 81 are distinct and within 100, so the number of
    // points is the only rule broken.
    for (int i = 0; i <= maxPoints; ++i)
        model.setPoint(i, {quint32(i * 3), 1000});
    QVERIFY(!prepareCurve(model, nullptr, nullptr, nullptr));
    // The count runs on from the first refusal, so 2 means exactly one more box.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().text, QString::fromUtf8("Слишком много точек: устройство хранит не более 27"));

    // The plots' axis titles are the table's headers.
    QCOMPARE(PlotFrame::dutyTitle(), QString::fromUtf8("Скважность, %"));
    QCOMPARE(PlotFrame::rpmTitle(), model.headerData(1, Qt::Horizontal).toString());

    QString error;
    // Has to run while the translator is installed, as the error text is compared in Russian.
    computeSpline({{10, 1}, {10, 2}}, nullptr, &error);
    QCOMPARE(error, QString::fromUtf8("Значения скважности не должны повторяться!"));
    QCoreApplication::removeTranslator(&russian);
}

TACHRA2_TEST_MAIN(tst_CurveTexts)
#include "tst_curvetexts.moc"
