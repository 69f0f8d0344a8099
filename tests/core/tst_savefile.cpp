// The one save function against what a user may name as its target: a
// file, a device node such as /dev/null or /dev/full, or a link to one.
#include "savefile.h"

#include "testmain.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QtTest>

#include <fcntl.h>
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

    // A FIFO as the output: written in place when a program reads it, and
    // refused at once, not waited on for ever, when none does. Either way
    // it stays a FIFO.
    void pipeStaysAPipe_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("read") << true;
        QTest::newRow("nobody reads") << false;
    }
    void pipeStaysAPipe()
    {
        QFETCH(bool, reader);
        QTemporaryDir dir;
        const QString fifo = dir.filePath("out");
        const QByteArray name = QFile::encodeName(fifo);
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        const int in = reader ? ::open(name.constData(), O_RDONLY | O_NONBLOCK) : -1;
        QCOMPARE(in >= 0, reader);
        QString why;
        QCOMPARE(savefile::write(fifo, "curve\n", &why), reader);
        if (reader) {
            char got[16] = {};
            QCOMPARE(::read(in, got, sizeof got), qint64(6));
            QCOMPARE(QByteArray(got), QByteArray("curve\n"));
            ::close(in);
        } else {
            QCOMPARE(why, QStringLiteral("No program reads from this pipe"));
        }
        struct stat st
        {
        };
        QCOMPARE(::lstat(name.constData(), &st), 0);
        QVERIFY2(S_ISFIFO(st.st_mode), "the pipe was replaced by a file");
    }
};

TACHRA2_CORE_TEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
