#include "curveediting.h"

#include "curvefitchoice.h"
#include "curvehistory.h"
#include "curveplot.h"
#include "curveshape.h"
#include "fanprotocol.h"
#include "fitinput.h"
#include "pointremoval.h"
#include "rpmcurvemodel.h"
#include "settingskeys.h"
#include "settingsstore.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The fit's bit in the history's options, above the device's flags word.
constexpr quint32 monotoneOption = 0x100;
// A message shown beside changes that are not written gives way to the mark
// after this long.
constexpr int messageBesideChangesMs = 5000;

// The one local .fancfg file a drag carries, or nothing.
QString droppedPreset(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().first();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".fancfg"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}

} // namespace

CurveEditing::CurveEditing(const Parts &parts) : QObject(parts.window), m_parts(parts)
{
    QMainWindow *window = parts.window;
    m_history = new CurveHistory(parts.model, this);

    // Several rows at once, so Delete can take them together.
    parts.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_plot = new CurvePlot;
    m_plot->setObjectName(QStringLiteral("curvePlot"));
    m_plot->setModel(parts.model, parts.table->selectionModel());
    m_plot->setHistory(m_history);
    m_plot->setFit(storedCurveFit());
    connect(this, &CurveEditing::deviceCurveChanged, m_plot, &CurvePlot::setDeviceCurve);

    auto *remove = new QShortcut(QKeySequence::Delete, parts.table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this,
            [this] { removeSelectedPoints(m_parts.model, m_parts.table->selectionModel(), m_history); });

    // The plot beside the table, the fit's choice under the plot (the row of
    // buttons below has no room left in the window's first size).
    m_monotone = new QCheckBox;
    m_monotone->setObjectName(QStringLiteral("cfgMonotoneCheck"));
    m_monotone->setChecked(storedCurveFit() == CurveFit::Monotone);
    auto *column = new QVBoxLayout;
    column->addWidget(m_plot, 1);
    column->addWidget(m_monotone);
    const int at = parts.tableRow->indexOf(parts.table);
    parts.tableRow->insertLayout(at + 1, column, 1);
    parts.tableRow->setStretch(at, 1);
    QWidget::setTabOrder(parts.table, m_plot);
    QWidget::setTabOrder(m_plot, m_monotone);
    // The fit and the flags are written with the curve: each change is a
    // step of the history and counts as a change of what the device holds.
    m_history->putOptions(shownOptions());
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_monotone), parts.polarity, parts.manual})
        connect(button, &QAbstractButton::toggled, this, [this, button] { optionToggled(button); });
    connect(m_history, &CurveHistory::optionsRestored, this, &CurveEditing::showOptions);

    m_editMenu = new QMenu(window);
    m_editMenu->setObjectName(QStringLiteral("menuEdit"));
    m_editMenu->addAction(m_history->createUndoAction(window));
    m_editMenu->addAction(m_history->createRedoAction(window));
    window->menuBar()->insertMenu(parts.menuBefore, m_editMenu);

    m_unwrittenLabel = new QLabel;
    m_unwrittenLabel->setObjectName(QStringLiteral("unwrittenLabel"));
    m_unwrittenLabel->setVisible(false);
    // A gap before the readings that follow it on the bar.
    m_unwrittenLabel->setContentsMargins(0, 0, 8, 0);
    window->statusBar()->addPermanentWidget(m_unwrittenLabel);
    // A message and the mark never stand side by side: the message says
    // what just happened, the mark what holds since; the newer one is shown.
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    m_messageTimer->setInterval(messageBesideChangesMs);
    connect(m_messageTimer, &QTimer::timeout, window->statusBar(), &QStatusBar::clearMessage);
    connect(window->statusBar(), &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message.isEmpty() || std::exchange(m_lastingMessage, false))
            m_messageTimer->stop();
        else if (m_unwritten)
            m_messageTimer->start();
        updateUnwrittenLabel();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(parts.model, signal, this, &CurveEditing::updateUnwritten);
    connect(parts.model, &QAbstractItemModel::dataChanged, this, &CurveEditing::updateUnwritten);
    connect(parts.model, &QAbstractItemModel::modelReset, this, &CurveEditing::updateUnwritten);

    window->installEventFilter(this);
    const QByteArray geometry = QSettings().value(settingskeys::ConsoleGeometry).toByteArray();
    m_geometryRestored = !geometry.isEmpty() && window->restoreGeometry(geometry);
    retranslate();
    fitTableHeaders();
}

void CurveEditing::fitTableHeaders()
{
    // The columns share the table's width evenly: each needs room for the
    // widest header, and the row numbers for two digits.
    QTableView *table = m_parts.table;
    QHeaderView *header = table->horizontalHeader();
    int widest = 0;
    for (int i = 0; i < header->count(); ++i)
        widest = qMax(widest, header->sectionSizeHint(i));
    const QHeaderView *rows = table->verticalHeader();
    const int margin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
    const int rowNumbers = rows->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 4 * margin;
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    table->setMinimumWidth(widest * header->count() + qMax(rowNumbers, rows->sizeHint().width()) + scrollBar +
                           2 * table->frameWidth());
}

void CurveEditing::openAtFirstSize(const QStringList &messages, int permanentWidth)
{
    if (m_geometryRestored)
        return;
    QMainWindow *window = m_parts.window;
    // The plot gets its room in the first size; afterwards the user decides.
    const QSize plotMinimum = m_plot->minimumSize();
    const QSize plotRoom(320, 240);
    m_plot->setMinimumSize(plotMinimum.expandedTo(plotRoom));
    window->centralWidget()->layout()->invalidate();
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(window->size());
    // The table and the plot share the row's room evenly: a table narrower
    // than the plot's room would leave the plot less than its share.
    const int evenShare = window->minimumSizeHint().width() + qMax(0, plotRoom.width() - m_parts.table->minimumWidth());
    size.setWidth(qMax(size.width(), evenShare));
    m_plot->setMinimumSize(plotMinimum);
    // A message and the mark never share the bar; either stands beside the
    // permanent readings.
    QStatusBar *bar = window->statusBar();
    const QFontMetrics fm(bar->font());
    int text = fm.horizontalAdvance(m_unwrittenLabel->text());
    for (const QString &m : messages)
        text = qMax(text, fm.horizontalAdvance(m));
    // The bar's margins and the gaps around its widgets.
    const int room = text + permanentWidth + 6 * bar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) + 24;
    size.setWidth(qMax(size.width(), room));
    window->resize(size);
}

CurveEditing::~CurveEditing() = default;

void CurveEditing::setTableShown(bool shown)
{
    m_history->setLocked(!shown);
    // Where a drop would be ignored, the drag shows no accept cursor.
    m_parts.window->setAcceptDrops(shown);
}

void CurveEditing::retranslate()
{
    m_monotone->setText(tr("Monotone fit"));
    m_monotone->setToolTip(tr("Fit a curve that never swings past its points"));
    m_editMenu->setTitle(tr("&Edit"));
    m_unwrittenLabel->setText(tr("Not written to the device"));
    nameIconButtons();
}

// Buttons that show only an icon are announced by what their tool tip says.
void CurveEditing::nameIconButtons()
{
    for (QAbstractButton *button : m_parts.window->findChildren<QAbstractButton *>()) {
        if (!button->icon().isNull() && (button->text().isEmpty() || button->text() == QLatin1String("...")))
            button->setAccessibleName(QTextDocumentFragment::fromHtml(button->toolTip()).toPlainText());
    }
}

CurveFit CurveEditing::fit() const
{
    return m_monotone->isChecked() ? CurveFit::Monotone : CurveFit::Clamped;
}

quint32 CurveEditing::shownOptions() const
{
    const quint32 flags = FanProtocol::flagsWord(m_parts.polarity->isChecked(), m_parts.manual->isChecked());
    return flags | (m_monotone->isChecked() ? monotoneOption : 0);
}

void CurveEditing::showOptions(quint32 options)
{
    m_showingOptions = true;
    m_monotone->setChecked(options & monotoneOption);
    m_parts.polarity->setChecked(options & FanProtocol::ReversePolarity);
    m_parts.manual->setChecked(options & FanProtocol::ManualOverride);
    m_showingOptions = false;
}

void CurveEditing::optionToggled(QAbstractButton *button)
{
    if (button == m_monotone) {
        storeCurveFit(fit());
        m_plot->setFit(fit());
    }
    if (!m_showingOptions)
        m_history->setOptions(shownOptions(), button->text().remove(QLatin1Char('&')));
    updateUnwritten();
}

void CurveEditing::showDeviceFlags(quint32 flags)
{
    m_parts.polarity->setChecked(flags & FanProtocol::ReversePolarity);
    m_parts.manual->setChecked(flags & FanProtocol::ManualOverride);
}

CurveEditing::DeviceConfig CurveEditing::shownConfig() const
{
    return {FitInput::sortedByDuty(m_parts.model->points()), fit(),
            FanProtocol::flagsWord(m_parts.polarity->isChecked(), m_parts.manual->isChecked())};
}

void CurveEditing::setDeviceConfig(const DeviceConfig &config)
{
    m_device = config;
    m_device.points = FitInput::sortedByDuty(config.points);
    setDeviceKnowledge(Known);
}

void CurveEditing::forgetDeviceCurve()
{
    m_device = {};
    // A device left with a curve nobody knows may well be the one connected
    // again: the table stays unwritten until a read says otherwise.
    setDeviceKnowledge(m_deviceKnown == Unknown ? Unknown : Nothing);
}

void CurveEditing::deviceCurveLost()
{
    m_device = {};
    setDeviceKnowledge(Unknown);
}

void CurveEditing::setDeviceKnowledge(DeviceKnowledge knowledge)
{
    m_deviceKnown = knowledge;
    emit deviceCurveChanged(knowledge == Known ? m_device.points : QList<CurvePoint>(), m_device.fit);
    updateUnwritten();
}

void CurveEditing::setConfigInFlight(const DeviceConfig &config)
{
    m_inFlight = config;
    m_inFlight.points = FitInput::sortedByDuty(config.points);
    updateUnwritten();
}

void CurveEditing::updateUnwritten()
{
    const DeviceConfig shown = shownConfig();
    const bool inFlight = !m_inFlight.points.isEmpty() && shown == m_inFlight;
    const bool unwritten =
        m_deviceKnown == Unknown ? !inFlight : m_deviceKnown == Known && shown != m_device && !inFlight;
    const bool edited = shown != m_lastShown;
    m_lastShown = shown;
    // A change is newer than whatever the message reported.
    if (unwritten && (edited || !m_unwritten))
        m_parts.window->statusBar()->clearMessage();
    if (unwritten != m_unwritten) {
        m_unwritten = unwritten;
        emit unwrittenChanged(unwritten);
    }
    updateUnwrittenLabel();
}

void CurveEditing::showLastingMessage(const QString &message)
{
    m_lastingMessage = true;
    m_parts.window->statusBar()->showMessage(message);
    m_lastingMessage = false;
}

void CurveEditing::updateUnwrittenLabel()
{
    m_unwrittenLabel->setVisible(m_unwritten && m_parts.window->statusBar()->currentMessage().isEmpty());
}

bool CurveEditing::confirmDiscard()
{
    if (!m_unwritten)
        return true;
    return QMessageBox::question(m_parts.window, tr("Unwritten Changes"),
                                 tr("The table has changes that are not written to the device. Continue anyway?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool CurveEditing::confirmShape(const QList<CurvePoint> &points, const QList<SplineSegment> &segments)
{
    const CurveShape shape = analyzeCurve(points, segments);
    if (!shape.isFlagged())
        return true;
    const SegmentReach &worst = shape.segments.at(shape.worst);
    const QLocale locale;
    const QString text = tr("The fitted curve reaches %1 rpm between %2 % and %3 %. Write anyway?")
                             .arg(locale.toString(qRound(worst.extreme)), locale.toString(worst.fromDuty),
                                  locale.toString(worst.toDuty));
    return QMessageBox::question(m_parts.window, tr("Write Config"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void CurveEditing::saveGeometry()
{
    settingsstore::store(settingskeys::ConsoleGeometry, m_parts.window->saveGeometry());
}

bool CurveEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.window) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto *e = static_cast<QDragEnterEvent *>(event);
            if (m_parts.window->acceptDrops() && !droppedPreset(e->mimeData()).isEmpty())
                e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            const QString path = droppedPreset(e->mimeData());
            if (path.isEmpty() || !m_parts.window->acceptDrops())
                return true;
            e->acceptProposedAction();
            emit presetDropped(path);
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
