// Five console -> updater -> console round trips of the run-mode loop in
// a process of their own: every pass starts with no window of an earlier
// pass alive, the icon font registered once and the translation in place,
// and (in sanitizer builds) the process ends without a leak report.
#include "testmain.h"

#include <QProcess>

class TestPasses : public QObject
{
    Q_OBJECT
private slots:
    void fivePassesLeaveNothingBehind()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(TACHRA2_PASSES_PROBE), QStringList());
        QVERIFY(p.waitForFinished(90000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(!err.contains(QLatin1String("Sanitizer")), qPrintable(err));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);

        QStringList expected;
        for (int i = 1; i <= 11; ++i)
            expected << QStringLiteral("pass %1 %2 font=1 translated=1 windows=0 oldfont=0 toplevels=0")
                            .arg(i)
                            .arg(i % 2 ? "console" : "updater");
        expected << QStringLiteral("status 0 passes 11");
        QCOMPARE(out.trimmed().split(QLatin1Char('\n')), expected);
    }
};

TACHRA2_TEST_MAIN(TestPasses)
#include "tst_passes.moc"
