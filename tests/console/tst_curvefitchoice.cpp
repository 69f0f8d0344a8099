// The fit the user chose is remembered by the window's side, not by the fit.
#include "curvefitchoice.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QSettings>

class TestCurveFitChoice : public QObject
{
    Q_OBJECT
private slots:
    void init() { tachra2test::freshSettings(); }

    // Off until the user turns it on; each choice reads back as stored.
    void choiceIsKept()
    {
        QCOMPARE(storedCurveFit(), CurveFit::Clamped);
        storeCurveFit(CurveFit::Monotone);
        QCOMPARE(storedCurveFit(), CurveFit::Monotone);
        QCOMPARE(QSettings().value(settingskeys::MonotoneFit).toBool(), true);
        storeCurveFit(CurveFit::Clamped);
        QCOMPARE(storedCurveFit(), CurveFit::Clamped);
    }
};

TACHRA2_TEST_MAIN(TestCurveFitChoice)
#include "tst_curvefitchoice.moc"
