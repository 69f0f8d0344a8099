// The one save function against what a user may name as its target: a
// file, a device node such as /dev/null or /dev/full, or a link to one.
#include "savefile.h"

#include "testmain.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class TestSaveFile : public QObject
{
    Q_OBJECT

    // Nodes made in a folder of the test's own, never the machine's /dev:
    // the fault this guards against replaces the node it writes to.
    static bool makeNode(const QString &path, unsigned minor)
    {
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }

private slots:
    void replacesARegularFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preset.fancfg");
        QVERIFY(savefile::write(path, "old\n"));
        QString why;
        QVERIFY(savefile::write(path, "new\n", &why));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new\n"));
    }

    void deviceNodeStaysANode_data()
    {
        QTest::addColumn<unsigned>("minor");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("reason");
        QTest::newRow("null") << 3u << false << true << QString();
        QTest::newRow("null by link") << 3u << true << true << QString();
        QTest::newRow("full") << 7u << false << false << QString("No space left on device");
    }
    void deviceNodeStaysANode()
    {
        QFETCH(unsigned, minor);
        QFETCH(bool, throughLink);
        QFETCH(bool, written);
        QFETCH(QString, reason);
        if (::geteuid() != 0)
            QSKIP("making a device node needs root (CI runs as root)");
        QTemporaryDir dir;
        const QString node = dir.filePath("node");
        QVERIFY(makeNode(node, minor));
        QString target = node;
        if (throughLink) {
            target = dir.filePath("link");
            QVERIFY(QFile::link(node, target));
        }
        QString why;
        QCOMPARE(savefile::write(target, QByteArray(4096, 'x'), &why), written);
        QVERIFY2(why.contains(reason), qPrintable(why));
        struct stat st
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(node).constData(), &st), 0);
        QVERIFY2(S_ISCHR(st.st_mode), "the device node was replaced by a file");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(),
                 throughLink ? 2 : 1);
    }
};

TACHRA2_CORE_TEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
