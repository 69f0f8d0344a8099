#include "settingsreport.h"

#include "settingsstore.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

void reportSettingsInBoxes()
{
    settingsstore::setReporter([](const settingsstore::Failure &failure) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(settingsstore::text(failure)));
        // The paths are the system's, shown plain. Queued: a sync in the middle of an action (a closing window, a
        // dialog's accept) finishes that action first.
        QTimer::singleShot(0, qApp, [failure] {
            QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("SettingsReport", "Settings"),
                            settingsstore::text(failure), QMessageBox::Ok, QApplication::activeWindow());
            box.setTextFormat(Qt::PlainText);
            box.exec();
        });
    });
}
