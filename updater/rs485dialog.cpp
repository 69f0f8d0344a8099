/*
 * Turns the widgets of the form into an Rs485Line and back, and stores that line when the user
 * accepts. The constructor fills the choices and the port list before setLine() runs, because
 * entries are selected by the data of items that must already exist. A changed port or speed runs
 * updateProblem(), which reads the form through line() and sets the reason text and the OK button.
 * choose() ties this into one modal run, from the stored line to the write in accept().
 */
#include "rs485dialog.h"
#include "ui_rs485dialog.h"

#include "outsidetext.h"
#include "settingsstore.h"
#include "windowicon.h"

#include <QIntValidator>
#include <QPushButton>
#include <QSettings>

#include <limits>

namespace {

const quint32 kCommonSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// A value with no matching item leaves the current choice as it was.
void selectData(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

RS485Dialog::PortLister RS485Dialog::portLister = availableSerialPorts;

RS485Dialog::RS485Dialog(QWidget *parent) : QDialog(parent), ui(new Ui::RS485Dialog)
{
    ui->setupUi(this);
    // Not in the form: uic would decode every frame of the .ico.
    setWindowIcon(updaterWindowIcon());

    for (quint32 speed : kCommonSpeeds)
        ui->baudCombo->addItem(QString::number(speed), speed);
    ui->baudCombo->setInsertPolicy(QComboBox::NoInsert);
    // An empty field still passes as unfinished input, so line() checks the speed again.
    ui->baudCombo->setValidator(new QIntValidator(1, std::numeric_limits<qint32>::max(), this));

    for (int bits = 5; bits <= 8; ++bits)
        ui->bitsCombo->addItem(QString::number(bits), bits);
    // The toolkit's codes, which the settings store keeps.
    ui->parityCombo->addItem(tr("None"), 0);
    ui->parityCombo->addItem(tr("Even"), 2);
    ui->parityCombo->addItem(tr("Odd"), 3);
    ui->parityCombo->addItem(tr("Space"), 4);
    ui->parityCombo->addItem(tr("Mark"), 5);
    ui->stopCombo->addItem(QStringLiteral("1"), 1);
    // The codes do not follow the list order (1.5 is 3, 2 is 2), so read the item data, never the
    // index.
    ui->stopCombo->addItem(QStringLiteral("1.5"), 3);
    ui->stopCombo->addItem(QStringLiteral("2"), 2);
    ui->flowCombo->addItem(tr("None"), 0);
    ui->flowCombo->addItem(tr("Hardware (RTS/CTS)"), 1);
    ui->flowCombo->addItem(tr("Software (XON/XOFF)"), 2);

    // Filled before the signals are connected, so adding the first port does not check a form
    // without a line; setLine() makes the first check.
    fillPorts();
    connect(ui->portCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RS485Dialog::updateProblem);
    connect(ui->baudCombo, &QComboBox::editTextChanged, this, &RS485Dialog::updateProblem);
    setLine(Rs485Line());
}

RS485Dialog::~RS485Dialog()
{
    delete ui;
}

void RS485Dialog::fillPorts()
{
    const auto ports = portLister();
    for (const SerialPortEntry &p : ports) {
        // Names and manufacturers come from the system or the environment.
        const QString shown = p.manufacturer.isEmpty() ? outsideText(p.name, 80)
                                                       : QStringLiteral("%1 (%2)").arg(outsideText(p.name, 80),
                                                                                       outsideText(p.manufacturer, 60));
        // Only the label is bounded; the data keeps the exact name, which setLine() searches for
        // and line() returns.
        ui->portCombo->addItem(shown, p.name);
    }
}

void RS485Dialog::setLine(const Rs485Line &line)
{
    const int port = ui->portCombo->findData(line.port);
    if (port >= 0)
        ui->portCombo->setCurrentIndex(port);
    ui->baudCombo->setEditText(QString::number(line.baud));
    selectData(ui->bitsCombo, line.dataBits);
    selectData(ui->parityCombo, line.parity);
    selectData(ui->stopCombo, line.stopBits);
    selectData(ui->flowCombo, line.flowControl);
    ui->addressSpin->setValue(rs485::validAddress(line.address) ? line.address : Rs485Line::AnyAddress);
    // Only the port and the speed report their changes, so the other fields need this call.
    updateProblem();
}

Rs485Line RS485Dialog::line() const
{
    Rs485Line l;
    l.port = ui->portCombo->currentData().toString();
    bool ok = false;
    // Parsed as 64 bits so that 5000000000 is judged by validBaud() before the cast could wrap it.
    // Text that is no number, or a refused speed, becomes 0, which problem() reports.
    const qint64 baud = ui->baudCombo->currentText().trimmed().toLongLong(&ok);
    l.baud = ok && rs485::validBaud(baud) ? quint32(baud) : 0;
    l.dataBits = ui->bitsCombo->currentData().toInt();
    l.parity = ui->parityCombo->currentData().toInt();
    l.stopBits = ui->stopCombo->currentData().toInt();
    l.flowControl = ui->flowCombo->currentData().toInt();
    l.address = ui->addressSpin->value();
    return l;
}

QString RS485Dialog::problem() const
{
    // The specific reasons come first; isValid() at the end catches what they leave.
    if (ui->portCombo->count() == 0)
        return tr("No serial port found. Connect the RS485 adapter and open this dialog again.");
    const Rs485Line l = line();
    if (l.port.isEmpty())
        return tr("Choose the serial port of the RS485 line.");
    if (l.baud == 0)
        return tr("The speed must be a whole number of bit/s from 1 to %1.").arg(std::numeric_limits<qint32>::max());
    if (!rs485::isValid(l))
        return tr("These line settings cannot be used.");
    return QString();
}

void RS485Dialog::updateProblem()
{
    const QString text = problem();
    ui->problemLabel->setText(text);
    ui->problemLabel->setVisible(!text.isEmpty());
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(text.isEmpty());
}

void RS485Dialog::accept()
{
    // The OK button is disabled on a bad line, but Enter in the speed field
    // still reaches here.
    updateProblem();
    if (!problem().isEmpty())
        return;
    QSettings settings;
    // Written before QDialog::accept() ends exec(), so choose() returns true only after this step.
    rs485::write(settings, line());
    settingsstore::sync(settings);
    QDialog::accept();
}

bool RS485Dialog::choose(QWidget *parent)
{
    RS485Dialog dialog(parent);
    dialog.setLine(rs485::read(QSettings()));
    return dialog.exec() == QDialog::Accepted;
}
