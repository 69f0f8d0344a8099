/*
 * Decides once per process whether to use the dark look and applies it to the application object.
 * addThemeOption() has to run before the command line is parsed and setupTheme() after it, since
 * the latter reads the option. The decision stays in two file-level flags, so reapplyTheme() can
 * restyle a later application object without detecting again.
 */
#include "theme.h"

#include <QApplication>
#include <QColor>
#include <QCommandLineParser>
#include <QPalette>
#include <QStyleFactory>

namespace {

bool dark = false;
bool detected = false;

const char forceDarkOption[] = "force-dark";

} // namespace

void addThemeOption(QCommandLineParser &parser)
{
    parser.addOption(
        QCommandLineOption(QString::fromLatin1(forceDarkOption),
                           QCoreApplication::translate("NVTachRA", "Force the application to use the dark theme.")));
}

bool detectDarkPalette()
{
    // Set even when no GUI application exists, so that answer of false also sticks. Storing the
    // result in dark is left to the caller.
    detected = true;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // The weights add up to 32, so the limit is 32 * 100 = 3200: a window of (53, 53, 53) gives
    // 1696 and is dark, (240, 240, 240) gives 7680 and is not.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    // Weighted brightness below 100 of 255, in integers.
    return 11 * window.red() + 16 * window.green() + 5 * window.blue() < 3200;
}

bool isDarkTheme()
{
    if (!detected)
        dark = detectDarkPalette();
    return dark;
}

void setupTheme(QCommandLineParser &parser)
{
    // Runs before any palette change, as detection would otherwise read the colours set by
    // applyDarkPalette().
    if (!detected)
        dark = detectDarkPalette();
    if (parser.isSet(QString::fromLatin1(forceDarkOption))) {
        dark = true;
        applyDarkPalette();
    } else if (dark) {
        applyDarkPalette();
    }
}

void reapplyTheme()
{
    if (dark)
        applyDarkPalette();
}

void applyDarkPalette()
{
    // Style and style sheet need a widget application; a bare GUI or core
    // application has nothing to restyle.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QColor grey(53, 53, 53);
    const QColor blue(42, 130, 218);
    const QColor disabled(128, 128, 128);

    // Starts from the current palette, so roles not set below keep their colours.
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, grey);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::AlternateBase, grey);
    p.setColor(QPalette::ToolTipBase, blue);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, grey);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Link, blue);
    p.setColor(QPalette::Highlight, blue);
    p.setColor(QPalette::HighlightedText, Qt::black);
    // Calls without a group set all groups, so these group-specific ones must come last.
    // darker(200) halves 128 to 64.
    p.setColor(QPalette::Active, QPalette::Button, disabled.darker(200));
    // QFontIconEngine::colorFor() uses this role for disabled icons.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::Light, grey);
    QApplication::setPalette(p);

    qApp->setStyleSheet(QStringLiteral(
        "QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid #f0f0f0; border-radius: 2px; }"));
}

void resetThemeState()
{
    // A palette already applied stays in place, and the next detection will read it.
    dark = false;
    detected = false;
}
