#pragma once

#include "rs485line.h"
#include "serialports.h"

#include <QDialog>

namespace Ui {
class RS485Dialog;
}

// Asks for the RS485/UART line on which the updater looks for a bootloader:
// the serial port and its line settings, and the bus address. Accepting
// stores them in the settings group "RS485"; a line that the port or the
// bootloader could not work with is refused, with the reason shown.
class RS485Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit RS485Dialog(QWidget *parent = nullptr);
    ~RS485Dialog() override;

    // Shows the line in the form. A port that is not listed now is not
    // offered; the first listed one is chosen instead.
    void setLine(const Rs485Line &line);
    // The line as the form shows it now.
    Rs485Line line() const;
    // Why the line cannot be taken; empty when it can.
    QString problem() const;

    // Opens the dialog with the stored line; true when the user accepted
    // and the line is stored.
    static bool choose(QWidget *parent);

    // Where the port list comes from; the system's catalogue unless a test
    // hands in a list of its own.
    using PortLister = QList<SerialPortEntry> (*)();
    static PortLister portLister;

public slots:
    void accept() override;

private:
    void fillPorts();
    void updateProblem();

    Ui::RS485Dialog *ui;
};
