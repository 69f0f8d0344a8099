/*
 * Tests the two-column table model of duty and rpm through the interface a view uses. Each test
 * gets a fresh model from init, with Qt's model tester attached to watch its signals and indexes.
 * The editing tests share one pattern: fill the table, attach signal spies, make a single call,
 * then compare the return value, the signals and the whole table. A refused call must leave the
 * table as it was and send nothing.
 */
#include "contexttagger.h"
#include "rpmcurvemodel.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <memory>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

namespace {

// Stands for points that reach the list by a way other than setData and
// setPoint, which refuse out-of-range values.
class RawCurveModel : public RPMCurveModel
{
public:
    // Replaces the whole list without range checks. The reset calls must enclose the assignment,
    // so that the attached tester and other listeners drop what they know about the old rows.
    void setRaw(const Points &points)
    {
        beginResetModel();
        m_points = points;
        endResetModel();
    }
};

// Reads the table cell by cell through index and data rather than through points(), so it sees
// what a view would see.
Points tableOf(const RPMCurveModel &model)
{
    Points p;
    for (int r = 0; r < model.rowCount(); ++r)
        p.append({model.index(r, 0).data().toUInt(), model.index(r, 1).data().toUInt()});
    return p;
}

} // namespace

class tst_RPMCurveModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shape();
    void headers_data();
    void headers();
    void cellRoles();
    void outOfRangeCellsShowErrorColour_data();
    void outOfRangeCellsShowErrorColour();
    void textsUseModelContext();
    void setData_data();
    void setData();
    void setPoint_data();
    void setPoint();
    void insertAppendsZeroRows_data();
    void insertAppendsZeroRows();
    void removeRows_data();
    void removeRows();
    void columnsAreFixed();

private:
    // Declared before the tester, which works on this model and must not outlive it.
    std::unique_ptr<RawCurveModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void tst_RPMCurveModel::init()
{
    model = std::make_unique<RawCurveModel>();
    // In this mode a broken model rule, such as a row change without its signals, fails the test
    // that is running, even if that test checks something else.
    tester =
        std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_RPMCurveModel::cleanup()
{
    // The tester goes first, as it is attached to the model.
    tester.reset();
    model.reset();
}

void tst_RPMCurveModel::shape()
{
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 2);
    QVERIFY(model->insertRows(0, 3));
    QCOMPARE(model->rowCount(), 3);
    const QModelIndex cell = model->index(1, 1);
    // Cells have no children: the model is a flat table, and a non-zero count here would make
    // views treat it as a tree.
    QCOMPARE(model->rowCount(cell), 0);
    QCOMPARE(model->columnCount(cell), 0);
    QCOMPARE(model->flags(cell), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model->data(QModelIndex()).isValid());
}

void tst_RPMCurveModel::headers_data()
{
    QTest::addColumn<int>("section");
    // Orientation and role travel as plain int columns and are cast back where they are used.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("text");
    QTest::newRow("duty") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Duty, %");
    QTest::newRow("speed") << 1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Speed, rpm");
    QTest::newRow("beyond columns") << 2 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("duty tool tip") << 0 << int(Qt::Horizontal) << int(Qt::ToolTipRole) << QVariant();
    // The model gives no row numbers: an empty value is expected for a row that does exist.
    QTest::newRow("row numbers") << 0 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("second row") << 1 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
}

void tst_RPMCurveModel::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, text);
    // Two rows, so that vertical sections 0 and 1 are real rows and not out of range.
    model->insertRows(0, 2);
    QCOMPARE(model->headerData(section, Qt::Orientation(orientation), role), text);
}

void tst_RPMCurveModel::cellRoles()
{
    model->insertRows(0, 1);
    QVERIFY(model->setPoint(0, {25, 1720}));
    const QModelIndex duty = model->index(0, 0);
    const QModelIndex rpm = model->index(0, 1);
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
        QCOMPARE(duty.data(role), QVariant(25));
        QCOMPARE(rpm.data(role), QVariant(1720));
    }
    // The tip describes the whole point, so both cells of a row give the same text.
    QCOMPARE(duty.data(Qt::StatusTipRole).toString(), QStringLiteral("25% -> 1720rpm"));
    QCOMPARE(rpm.data(Qt::StatusTipRole).toString(), QStringLiteral("25% -> 1720rpm"));
    // Both values are in range, so even the decoration, which marks bad values, has to be absent.
    for (int role : {int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::ForegroundRole), int(Qt::UserRole)}) {
        QVERIFY2(!duty.data(role).isValid(), qPrintable(QString::number(role)));
        QVERIFY2(!rpm.data(role).isValid(), qPrintable(QString::number(role)));
    }
}

void tst_RPMCurveModel::outOfRangeCellsShowErrorColour_data()
{
    QTest::addColumn<quint32>("duty");
    QTest::addColumn<quint32>("rpm");
    QTest::addColumn<bool>("dutyMarked");
    QTest::addColumn<bool>("rpmMarked");
    QTest::newRow("both at the limit") << 100u << 100000u << false << false;
    QTest::newRow("duty above") << 101u << 100000u << true << false;
    QTest::newRow("rpm above") << 100u << 100001u << false << true;
    // Fits an unsigned 32-bit number but not a signed one, where it would turn negative and could
    // slip under the limit.
    QTest::newRow("both above") << 4000000000u << 4000000000u << true << true;
}

void tst_RPMCurveModel::outOfRangeCellsShowErrorColour()
{
    QFETCH(quint32, duty);
    QFETCH(quint32, rpm);
    QFETCH(bool, dutyMarked);
    QFETCH(bool, rpmMarked);
    model->setRaw({{duty, rpm}});
    // The owner picks the colour (the console its theme's error colour).
    const QColor error(QStringLiteral("#123456"));
    model->setErrorColor(error);
    // Each cell is judged by its own value, so a bad rpm must not mark the duty beside it.
    const QVariant d = model->index(0, 0).data(Qt::DecorationRole);
    const QVariant r = model->index(0, 1).data(Qt::DecorationRole);
    QCOMPARE(d.isValid(), dutyMarked);
    QCOMPARE(r.isValid(), rpmMarked);
    if (dutyMarked)
        QCOMPARE(d.value<QColor>(), error);
    if (rpmMarked)
        QCOMPARE(r.value<QColor>(), error);
    // The stored values still show as they are.
    QCOMPARE(model->index(0, 0).data().toUInt(), duty);
    QCOMPARE(model->index(0, 1).data().toUInt(), rpm);
}

void tst_RPMCurveModel::textsUseModelContext()
{
    model->insertRows(0, 1);
    model->setPoint(0, {25, 1720});
    ContextTagger tagger;
    // Installed after the model was filled, so the texts must be looked up when they are asked for
    // and not kept from earlier.
    QCoreApplication::installTranslator(&tagger);
    // The texts are collected first and compared after the translator is removed, so a failing
    // check cannot return with it still installed.
    const QString tip = model->index(0, 0).data(Qt::StatusTipRole).toString();
    const QString duty = model->headerData(0, Qt::Horizontal).toString();
    const QString speed = model->headerData(1, Qt::Horizontal).toString();
    QCoreApplication::removeTranslator(&tagger);
    // The tag shows the context of the lookup. The numbers are filled in after translation, so the
    // translator is given the pattern and not the finished text.
    QCOMPARE(tip, QStringLiteral("[RPMCurveModel] 25% -> 1720rpm"));
    QCOMPARE(duty, QStringLiteral("[RPMCurveModel] Duty, %"));
    QCOMPARE(speed, QStringLiteral("[RPMCurveModel] Speed, rpm"));
}

void tst_RPMCurveModel::setData_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    const int edit = Qt::EditRole;
    // The cell starts at duty 40 / rpm 1720.
    QTest::newRow("duty 0") << 0 << QVariant(0) << edit << true;
    QTest::newRow("duty 100") << 0 << QVariant(100) << edit << true;
    QTest::newRow("duty 101") << 0 << QVariant(101) << edit << false;
    QTest::newRow("duty -1") << 0 << QVariant(-1) << edit << false;
    // Text that reads as a number is accepted, as an editor may hand over what was typed.
    QTest::newRow("duty as text") << 0 << QVariant("55") << edit << true;
    QTest::newRow("duty not a number") << 0 << QVariant("fast") << edit << false;
    // Writing the value already there returns false and sends no signal, so listeners do not react
    // to an edit that changed nothing.
    QTest::newRow("duty unchanged") << 0 << QVariant(40) << edit << false;
    // Only the edit role writes, even if the value itself would do.
    QTest::newRow("duty display role") << 0 << QVariant(50) << int(Qt::DisplayRole) << false;
    QTest::newRow("rpm 0") << 1 << QVariant(0) << edit << true;
    QTest::newRow("rpm 100000") << 1 << QVariant(100000) << edit << true;
    QTest::newRow("rpm 100001") << 1 << QVariant(100001) << edit << false;
    QTest::newRow("rpm -1") << 1 << QVariant(-1) << edit << false;
    // 2^32 cut to 32 bits would be 0, a valid rpm. It must be refused by its full value.
    QTest::newRow("rpm wraps to valid") << 1 << QVariant(qlonglong(1) << 32) << edit << false;
    QTest::newRow("rpm unchanged") << 1 << QVariant(1720u) << edit << false;
    // An invalid variant converts to 0, so the failed conversion has to be noticed or the cell
    // would silently become 0.
    QTest::newRow("rpm invalid variant") << 1 << QVariant() << edit << false;
}

void tst_RPMCurveModel::setData()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    // The edit goes to the second row; the first is there to show that other rows stay untouched.
    model->insertRows(0, 2);
    model->setPoint(0, {10, 1000});
    model->setPoint(1, {40, 1720});
    const Points before = tableOf(*model);
    const QModelIndex cell = model->index(1, column);
    // Created after the table is filled, so it counts only the signals of the call under test.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    QCOMPARE(model->setData(cell, value, role), accepted);

    // The expected table is the old one with a single field replaced, so a change to the
    // neighbouring cell or row would show.
    Points after = before;
    if (accepted) {
        (column == 0 ? after[1].duty : after[1].rpm) = value.toUInt();
        QCOMPARE(changed.count(), 1);
        // The first two arguments of dataChanged are the corners of the changed area; both are the
        // edited cell, so nothing else is redrawn.
        QCOMPARE(changed.first().at(0).toModelIndex(), cell);
        QCOMPARE(changed.first().at(1).toModelIndex(), cell);
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{Qt::EditRole});
    } else {
        QCOMPARE(changed.count(), 0);
    }
    QCOMPARE(tableOf(*model), after);
}

void tst_RPMCurveModel::setPoint_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<quint32>("duty");
    QTest::addColumn<quint32>("rpm");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("first row") << 0 << 25u << 1720u << true;
    // Row 2 is the last of three, and both values sit exactly on their limits, which are still
    // allowed.
    QTest::newRow("last row at limits") << 2 << 100u << 100000u << true;
    QTest::newRow("zeros") << 1 << 0u << 0u << true;
    QTest::newRow("row -1") << -1 << 25u << 1720u << false;
    QTest::newRow("row past the end") << 3 << 25u << 1720u << false;
    // One bad value refuses the whole point; the valid rpm beside it must not be stored.
    QTest::newRow("duty 101") << 1 << 101u << 1720u << false;
    QTest::newRow("rpm 100001") << 1 << 25u << 100001u << false;
}

void tst_RPMCurveModel::setPoint()
{
    QFETCH(int, row);
    QFETCH(quint32, duty);
    QFETCH(quint32, rpm);
    QFETCH(bool, accepted);
    model->insertRows(0, 3);
    // Rows become 1/1000, 2/2000 and 3/3000, each different, so a point written to the wrong row
    // is noticed.
    for (int r = 0; r < 3; ++r)
        model->setPoint(r, {quint32(r + 1), quint32(1000 * (r + 1))});
    const Points before = tableOf(*model);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    QCOMPARE(model->setPoint(row, {duty, rpm}), accepted);

    Points after = before;
    if (accepted) {
        after[row] = {duty, rpm};
        // One signal covers both columns. Two separate ones would let a listener see the new duty
        // with the old rpm.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model->index(row, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model->index(row, 1));
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
    } else {
        QCOMPARE(changed.count(), 0);
    }
    QCOMPARE(tableOf(*model), after);
    // The list handed out by points() must agree with what the cells show.
    QCOMPARE(model->points(), after);
}

void tst_RPMCurveModel::insertAppendsZeroRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one at the end") << 2 << 1 << true;
    QTest::newRow("three at the end") << 2 << 3 << true;
    // The requested row does not matter: new rows go to the end, and the existing ones keep their
    // places.
    QTest::newRow("asked at the front") << 0 << 2 << true;
    QTest::newRow("none") << 2 << 0 << false;
    QTest::newRow("negative count") << 2 << -1 << false;
}

void tst_RPMCurveModel::insertAppendsZeroRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    model->insertRows(0, 2);
    // Not in duty order, so an insertion that sorted the table would be noticed.
    model->setPoint(0, {50, 6000});
    model->setPoint(1, {10, 1274});
    QSignalSpy about(model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy done(model.get(), &QAbstractItemModel::rowsInserted);

    QCOMPARE(model->insertRows(row, count), accepted);

    Points expected{{50, 6000}, {10, 1274}};
    if (accepted) {
        for (int i = 0; i < count; ++i)
            expected.append({0, 0});
        QCOMPARE(about.count(), 1);
        QCOMPARE(done.count(), 1);
        // The signal must name where the rows really went, not the row asked for. With two rows
        // present, three new ones are reported as 2 to 2 + 3 - 1 = 4.
        QCOMPARE(done.first().at(1).toInt(), 2);
        QCOMPARE(done.first().at(2).toInt(), 2 + count - 1);
    } else {
        // A refused call may not announce an insertion either, since a view would then wait for
        // its end.
        QCOMPARE(about.count(), 0);
    }
    QCOMPARE(tableOf(*model), expected);
}

void tst_RPMCurveModel::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Points>("left");
    QTest::newRow("middle") << 1 << 1 << true << Points{{10, 1}, {30, 3}, {40, 4}};
    QTest::newRow("two from the front") << 0 << 2 << true << Points{{30, 3}, {40, 4}};
    QTest::newRow("all") << 0 << 4 << true << Points();
    // The count is cut to the rows that exist: from row 2 only two of the five asked for can go.
    QTest::newRow("past the end") << 2 << 5 << true << Points{{10, 1}, {20, 2}};
    // -1 is the row of an invalid index, which is what a view gives when no cell is current.
    QTest::newRow("no current row") << -1 << 1 << false << Points{{10, 1}, {20, 2}, {30, 3}, {40, 4}};
    QTest::newRow("beyond the table") << 4 << 1 << false << Points{{10, 1}, {20, 2}, {30, 3}, {40, 4}};
    QTest::newRow("none") << 1 << 0 << false << Points{{10, 1}, {20, 2}, {30, 3}, {40, 4}};
}

void tst_RPMCurveModel::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(Points, left);
    model->insertRows(0, 4);
    for (int r = 0; r < 4; ++r)
        model->setPoint(r, {quint32(10 * (r + 1)), quint32(r + 1)});
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    QCOMPARE(model->removeRows(row, count), accepted);

    QCOMPARE(removed.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(removed.first().at(1).toInt(), row);
        // The last row reported follows from the rows really removed, not from the count asked
        // for. For the row past the end that is 2 + (4 - 2) - 1 = 3.
        QCOMPARE(removed.first().at(2).toInt(), row + (4 - left.size()) - 1);
    }
    QCOMPARE(tableOf(*model), left);
}

void tst_RPMCurveModel::columnsAreFixed()
{
    // One row is present, so the refusals cannot be due to an empty table. Insertion is tried at
    // the front and at the end.
    model->insertRows(0, 1);
    QVERIFY(!model->insertColumns(0, 1));
    QVERIFY(!model->insertColumns(2, 1));
    QVERIFY(!model->removeColumns(0, 1));
    QCOMPARE(model->columnCount(), 2);
}

TACHRA2_CORE_TEST_MAIN(tst_RPMCurveModel)
#include "tst_rpmcurvemodel.moc"
