#include "testmain.h"

#include "tachra2version.h"

#include <QSettings>
#include <QTemporaryDir>

namespace tachra2test {

static QTemporaryDir *sandbox()
{
    // Lives until the process exits; removed with it.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tachra2-test-XXXXXX"));
    return &dir;
}

void isolateEnvironment()
{
    const QByteArray root = sandbox()->path().toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    // Bootloader locks of this test alone: tests running side by side use
    // the same simulated device names.
    qputenv("TACHRA2_LOCK_DIR", root + "/lock");
    QDir().mkpath(QString::fromLocal8Bit(root + "/lock"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(QString::fromLocal8Bit(root + "/config"));
}

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tachra2"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TACHRA2_VERSION));
}

void freshSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
    // Nor a copy of an earlier case's settings to be restored at start.
    QFile::remove(settings.fileName() + QStringLiteral(".bak"));
}

QString configFolder()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
}

} // namespace tachra2test
