/*
 * Prepares the icon font, sets up an HIDDfu window and blocks in the event loop until the
 * application quits, then returns the mode the window has settled on. The window belongs to this
 * function, which deletes it on both ways out.
 */
#include "dfuloop.h"

#include "hiddfu.h"
#include "qmaterialicon.h"
#include "runmode.h"
#include "theme.h"

#include <QApplication>
#include <QMessageBox>

RunMode runDfuLoop(const QString &transport, const QStringList &products, const QVariantMap &properties, bool *started)
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    // A pass that finds the flag set clears it and keeps the font; the next pass finds it clear
    // and reloads.
    const bool fresh = icons->fresh;
    icons->fresh = false;
    if (!fresh) {
        // The font was registered with an application object that is gone.
        icons->unloadFont();
        icons->loadFont();
        icons->setDarkTheme(isDarkTheme());
        reapplyTheme();
    }

    auto *window = new HIDDfu(nullptr, Qt::Window);
    // startDfu() reads these settings at once: "rs485" with an empty medium, for one, makes it
    // return false.
    window->setTransport(transport);
    window->setProducts(products);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        window->setProperty(it.key().toLatin1().constData(), it.value());
    const bool windowStarted = window->startDfu();
    if (started)
        *started = windowStarted;
    if (!windowStarted) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("DfuLoop", "Firmware Updater"),
                              QCoreApplication::translate("DfuLoop", "A problem with the Updater application has been "
                                                                     "detected. The application will be closed."));
        delete window;
        return Console;
    }
    window->show();
    qApp->exec();
    const RunMode next = window->nextMode();
    delete window;
    return next;
}
