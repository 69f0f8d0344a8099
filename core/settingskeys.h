#pragma once

#include <QString>

// The names under which both programs keep their settings (Tachra2.conf).
// Users' files hold exactly these strings: a name changed here is a setting
// every user loses, so they stay as they were first written.
namespace settingskeys {

// The interface language, a locale code such as "ru_RU".
inline const QString Language = QStringLiteral("UI/Language");
// The console window's size and place, as QWidget::saveGeometry() gives it.
inline const QString ConsoleGeometry = QStringLiteral("UI/ConsoleGeometry");
// The firmware package last opened in the updater.
inline const QString FirmwareFile = QStringLiteral("UI/DropArea_File");
// The folder presets were last loaded from or saved to.
inline const QString PresetFolder = QStringLiteral("PresetDir");
// The console's serial port last connected to.
inline const QString Port = QStringLiteral("Port");
// The monotone fit instead of the clamped spline (a bool, off when missing).
inline const QString MonotoneFit = QStringLiteral("Curve/MonotoneFit");
// The factory-reset confirmation number sent to the device.
inline const QString FactoryResetCode = QStringLiteral("Device/FactoryResetCode");

// The group of the RS485/UART line the updater and the command line use.
inline const QString Rs485Group = QStringLiteral("RS485");

// The values of a serial line, each kept under a group ("RS485/Baud").
namespace line {
inline const QString Port = QStringLiteral("Port");
inline const QString Baud = QStringLiteral("Baud");
inline const QString Bits = QStringLiteral("Bits");
inline const QString Parity = QStringLiteral("Parity");
inline const QString FlowCtrl = QStringLiteral("FlowCtrl");
inline const QString StopBits = QStringLiteral("StopBits");
inline const QString Address = QStringLiteral("Address");
} // namespace line

// "group/name".
inline QString inGroup(const QString &group, const QString &name)
{
    return group + QLatin1Char('/') + name;
}

// A value of the RS485 line: "RS485/" + name.
inline QString rs485Key(const QString &name)
{
    return inGroup(Rs485Group, name);
}

} // namespace settingskeys
