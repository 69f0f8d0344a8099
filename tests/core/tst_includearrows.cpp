/*
 * Checks the include lines of a source tree against a fixed table of which folder may use which.
 * ArrowCheck indexes the headers of the source tree, of the build tree and of the QtWidgets module
 * once, on construction; violations() then reads the files of one folder, finds the folder that
 * owns each quoted include and compares it with the table, while angled includes are checked for
 * widget headers only. One test runs this over the real tree named by the environment, a row per
 * folder. The other builds a small temporary tree per row and expects exactly one message or none.
 */
#include "testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

// CMake lets a library use whatever its PUBLIC dependencies bring along, so
// an include against the dependency order compiles as long as some link
// happens to carry the header. This reads the includes themselves.
namespace {

// The folders of the program, each building its own library (or program).
// Which folders each may include from, following the order in README.md:
// app → console, updater → curve → dfu → serial, hid → widgets → resources
// → core, each using only those after it; the widget-free parts (the
// engine, the console's protocol and session, the curve core, core) and
// tachra2-cli use none of the widget libraries.
const QHash<QString, QStringList> &allowedArrows()
{
    // Shared tail of the widget-free rows. The position of a folder within a row has no effect,
    // since a row is only searched with contains().
    static const QStringList engine{QStringLiteral("resources"), QStringLiteral("core")};
    // The keys double as the list of program folders, so a new folder must get a row here before
    // it is checked at all. Rows are not followed transitively: app has to name core itself,
    // although console, which it may use, names it too. A nested folder is likewise separate from
    // its parent, so curve/core is listed beside curve.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("core"), {}},
        {QStringLiteral("resources"), {QStringLiteral("core")}},
        {QStringLiteral("widgets"), {QStringLiteral("resources"), QStringLiteral("core")}},
        {QStringLiteral("hid"), engine},
        {QStringLiteral("serial"), QStringList{QStringLiteral("hid")} + engine},
        {QStringLiteral("dfu"), QStringList{QStringLiteral("serial"), QStringLiteral("hid")} + engine},
        {QStringLiteral("curve/core"),
         QStringList{QStringLiteral("dfu"), QStringLiteral("serial"), QStringLiteral("hid")} + engine},
        {QStringLiteral("curve"),
         {QStringLiteral("curve/core"), QStringLiteral("dfu"), QStringLiteral("serial"), QStringLiteral("hid"),
          QStringLiteral("widgets"), QStringLiteral("resources"), QStringLiteral("core")}},
        {QStringLiteral("updater"),
         {QStringLiteral("curve"), QStringLiteral("curve/core"), QStringLiteral("dfu"), QStringLiteral("serial"),
          QStringLiteral("hid"), QStringLiteral("widgets"), QStringLiteral("resources"), QStringLiteral("core")}},
        {QStringLiteral("console/protocol"), QStringList{QStringLiteral("curve/core"), QStringLiteral("dfu"),
                                                         QStringLiteral("serial"), QStringLiteral("hid")} +
                                                 engine},
        {QStringLiteral("console/session"),
         QStringList{QStringLiteral("console/protocol"), QStringLiteral("curve/core"), QStringLiteral("dfu"),
                     QStringLiteral("serial"), QStringLiteral("hid")} +
             engine},
        {QStringLiteral("console"),
         {QStringLiteral("console/session"), QStringLiteral("console/protocol"), QStringLiteral("updater"),
          QStringLiteral("curve"), QStringLiteral("curve/core"), QStringLiteral("dfu"), QStringLiteral("serial"),
          QStringLiteral("hid"), QStringLiteral("widgets"), QStringLiteral("resources"), QStringLiteral("core")}},
        {QStringLiteral("app"),
         {QStringLiteral("console"), QStringLiteral("console/session"), QStringLiteral("console/protocol"),
          QStringLiteral("updater"), QStringLiteral("curve"), QStringLiteral("curve/core"), QStringLiteral("dfu"),
          QStringLiteral("serial"), QStringLiteral("hid"), QStringLiteral("widgets"), QStringLiteral("resources"),
          QStringLiteral("core")}},
        {QStringLiteral("cli"), QStringList{QStringLiteral("console/session"), QStringLiteral("console/protocol"),
                                            QStringLiteral("curve/core"), QStringLiteral("dfu"),
                                            QStringLiteral("serial"), QStringLiteral("hid")} +
                                    engine},
    };
    return table;
}

// Folders whose code must build without QtWidgets.
const QStringList widgetFree{QStringLiteral("dfu"),
                             QStringLiteral("serial"),
                             QStringLiteral("hid"),
                             QStringLiteral("console/session"),
                             QStringLiteral("console/protocol"),
                             QStringLiteral("curve/core"),
                             QStringLiteral("core"),
                             QStringLiteral("cli")};

// Sorted because QHash yields its keys in no fixed order; the test rows built from this list would
// otherwise change places from run to run.
QStringList programFolders()
{
    QStringList folders = allowedArrows().keys();
    folders.sort();
    return folders;
}

// The longest program folder (or sim, or tests) that path, relative to a
// tree's root, lies in; empty for none.
QString owningFolder(const QString &relative)
{
    // Folders nest, so several may match and the longest wins: curve/core/x.h lies in both curve
    // and curve/core, and the second is its owner. The order of the candidates therefore does not
    // matter.
    QString best;
    QStringList candidates = programFolders();
    candidates << QStringLiteral("sim") << QStringLiteral("tests");
    for (const QString &folder : std::as_const(candidates)) {
        // The slash keeps a folder from matching a longer name that merely starts the same:
        // console_autogen/x.h does not lie in console.
        if ((relative == folder || relative.startsWith(folder + QLatin1Char('/'))) && folder.size() > best.size())
            best = folder;
    }
    return best;
}

// One include directive as written: its line counted from 1, the name between the delimiters, and
// whether these were angle brackets.
struct Include
{
    int line = 0;
    QString name;
    bool angled = false;
};

// Works on the text alone, without running the preprocessor, so includes inside #if branches count
// on every platform. A file that cannot be opened gives an empty list, the same as one without
// includes.
QList<Include> includesOf(const QString &path)
{
    QList<Include> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // Group 1 is the opening delimiter, which tells angled from quoted, and group 2 the name. The
    // anchor at the line start leaves out directives behind a // comment, and an include that
    // names a macro does not match.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"));
    int line = 0;
    while (!file.atEnd()) {
        // Counted before matching, so the first line is 1 as in compiler messages.
        ++line;
        const QRegularExpressionMatch m = directive.match(QString::fromUtf8(file.readLine()));
        if (m.hasMatch())
            found.append({line, m.captured(2).trimmed(), m.captured(1) == QLatin1String("<")});
    }
    return found;
}

// Reads a source tree (and the build tree that generated headers lie in)
// and lists every include against the rule, one line each.
class ArrowCheck
{
public:
    // An empty build path must stay empty: QDir would turn it into the working directory, and that
    // would then be indexed as the build tree.
    ArrowCheck(const QString &root, const QString &build, const QString &widgetsHeaders)
        : m_root(QDir(root).absolutePath()), m_build(build.isEmpty() ? QString() : QDir(build).absolutePath())
    {
        // The build tree is passed as the part to skip, so that when it lies inside the source
        // tree its generated headers enter only the second index.
        index(m_root, m_build, &m_sourceHeaders);
        if (!m_build.isEmpty())
            index(m_build, QString(), &m_builtHeaders);
        // The entries are kept as bare file names, class headers such as QDialog as well as
        // lower-case ones such as qapplication.h, because that is how an include names them.
        const QDir qtWidgets(widgetsHeaders);
        for (const QString &name : qtWidgets.entryList(QDir::Files))
            m_widgetHeaders.insert(name);
    }

    // Lets a test prove that the list of widget headers was really read. With an empty list only
    // names starting with QtWidgets/ would be recognised.
    int widgetHeaderCount() const { return m_widgetHeaders.size(); }

    // Reads only the files directly in the folder; console/session is not covered by a call for
    // console and needs its own. Files come sorted by name and includes in line order, so the
    // result is stable. A folder that does not exist gives an empty list, just like a correct one,
    // so callers must check that it exists.
    QStringList violations(const QString &folder) const
    {
        QStringList problems;
        const QDir dir(m_root + QLatin1Char('/') + folder);
        const QStringList files =
            dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QString relative = folder + QLatin1Char('/') + file;
            for (const Include &inc : includesOf(dir.filePath(file))) {
                const QString where = QStringLiteral("%1:%2").arg(relative).arg(inc.line);
                // Angled includes are never looked up in the tree. <QString> passes everywhere,
                // and <QDialog> passes in updater, which is not in the widget-free list.
                if (inc.angled) {
                    if (widgetFree.contains(folder) && isWidgetHeader(inc.name))
                        problems
                            << QStringLiteral("%1: widget header <%2> in widget-free %3/").arg(where, inc.name, folder);
                    continue;
                }
                const QString target = targetOf(dir, inc.name);
                // Both cases must leave before the table is asked: no row lists its own folder,
                // and the marker for shared generated headers is in no row either.
                if (target == folder || target == generatedShared)
                    continue;
                // Empty means that no index has the header, or that it lies outside every known
                // folder. This and the sim and tests case come before the table lookup, which
                // would reject them too but with the less fitting message about the order.
                if (target.isEmpty())
                    problems << QStringLiteral("%1: \"%2\" is no header of the program").arg(where, inc.name);
                else if (target == QLatin1String("sim") || target == QLatin1String("tests"))
                    problems << QStringLiteral("%1: %2/ → %3/ (\"%4\"): the program never includes %3/")
                                    .arg(where, folder, target, inc.name);
                else if (!allowedArrows().value(folder).contains(target))
                    problems << QStringLiteral("%1: %2/ → %3/ (\"%4\") runs against the dependency order")
                                    .arg(where, folder, target, inc.name);
            }
        }
        return problems;
    }

private:
    // A header generated into the build tree outside every program folder,
    // such as a configuration header, belongs to all.
    static constexpr QLatin1String generatedShared{"(generated)"};

    // Every header below root by name, as paths relative to root; a build
    // tree inside the source tree is not part of the sources.
    static void index(const QString &root, const QString &skip, QHash<QString, QSet<QString>> *headers)
    {
        QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // The slash after the skipped path matters: with a build tree named build, a neighbour
            // named build2 is still indexed.
            const QString path = it.next();
            if (!skip.isEmpty() && path.startsWith(skip + QLatin1Char('/')))
                continue;
            (*headers)[it.fileName()].insert(QDir(root).relativeFilePath(path));
        }
    }

    bool isWidgetHeader(const QString &name) const
    {
        // The module path is recognised without the list; a bare class or file name depends on it.
        return name.startsWith(QLatin1String("QtWidgets/")) || m_widgetHeaders.contains(name);
    }

    // Gives the owning folder, the marker for shared generated headers, or an empty string when
    // nothing fits. The order of the lookups is the rule: beside the including file, then the
    // sources, then the build tree, so a source header hides a generated one of the same name.
    QString targetOf(const QDir &from, const QString &name) const
    {
        // As the compiler does: beside the including file first.
        if (QFile::exists(from.filePath(name)))
            return owningFolder(QDir(m_root).relativeFilePath(QDir::cleanPath(from.filePath(name))));
        // The indexes are keyed by file name only, so ../widgets/w.h is looked up as w.h; the full
        // name is compared afterwards.
        const QString base = name.section(QLatin1Char('/'), -1);
        // Null, as opposed to a folder name, means that no source header fitted and the build tree
        // is still to be tried.
        QString target = targetAmong(m_sourceHeaders.value(base), name);
        if (!target.isNull())
            return target;
        // Generated ones: uic's forms, configured headers.
        for (const QString &relative : m_builtHeaders.value(base)) {
            if (!relative.endsWith(name))
                continue;
            // The place in the build tree tells the owner:
            // console/console_autogen/include/ui_form.h belongs to console, while
            // generated/config.h lies in no program folder and is shared by all.
            target = owningFolder(relative);
            return target.isEmpty() ? QString(generatedShared) : target;
        }
        return QString();
    }

    // Picks the owner among source headers that share a file name; a null string means none
    // matches. The paths come from a set in no fixed order, so a program folder's header returns
    // at once and anything else is only remembered, whichever comes first.
    static QString targetAmong(const QSet<QString> &paths, const QString &name)
    {
        // A program folder's header wins over a simulator's of the same
        // name: only the program's folders are on a library's path.
        QString fallback;
        for (const QString &relative : paths) {
            if (!relative.endsWith(name))
                continue;
            const QString folder = owningFolder(relative);
            if (allowedArrows().contains(folder) && relative.section(QLatin1Char('/'), 0, -2) == folder)
                return folder;
            // Reached by sim/fan/fanmodel.h, whose owner sim is not in the table. Returning it
            // lets violations() name sim instead of calling the header unknown.
            if (!folder.isEmpty())
                fallback = folder;
        }
        return fallback;
    }

    QString m_root;
    QString m_build;
    // File name to all paths with that name, relative to the tree's root, since folders may hold
    // headers of the same name.
    QHash<QString, QSet<QString>> m_sourceHeaders;
    QHash<QString, QSet<QString>> m_builtHeaders;
    QSet<QString> m_widgetHeaders;
};

// Both tests check the number of headers found here before they rely on a result.
QString widgetsHeaderFolder()
{
    return qEnvironmentVariable("TACHRA2_QTWIDGETS_HEADERS");
}

} // namespace

// The first pair of slots judges the real tree; the second judges the checker itself, so that an
// empty result in the first means something.
class tst_IncludeArrows : public QObject
{
    Q_OBJECT
private slots:
    void treeFollowsTheOrder_data();
    void treeFollowsTheOrder();
    void checkFindsWrongArrows_data();
    void checkFindsWrongArrows();
};

// A row per folder makes a failure name its folder and lets the others still run.
void tst_IncludeArrows::treeFollowsTheOrder_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &folder : programFolders())
        QTest::newRow(qPrintable(folder)) << folder;
}

void tst_IncludeArrows::treeFollowsTheOrder()
{
    QFETCH(QString, folder);
    const QString root = qEnvironmentVariable("TACHRA2_SOURCE_DIR");
    // A missing folder would yield no violations and pass, so a wrong source path has to fail
    // here.
    QVERIFY2(QFile::exists(root + QLatin1Char('/') + folder), qPrintable(root + QLatin1Char('/') + folder));
    const ArrowCheck check(root, qEnvironmentVariable("TACHRA2_BINARY_DIR"), widgetsHeaderFolder());
    // Without Qt's own list the widget check would pass on anything.
    QVERIFY2(check.widgetHeaderCount() > 100, qPrintable(widgetsHeaderFolder()));
    const QStringList problems = check.violations(folder);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// A tree of its own shows that each kind of wrong include is caught, and
// that the allowed ones are let through.
void tst_IncludeArrows::checkFindsWrongArrows_data()
{
    // The folder part of this path is also the folder that gets checked.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("problem"); // empty: none

    QTest::newRow("downward") << "console/a.cpp" << QByteArray("#include \"fansession.h\"\n") << QString();
    QTest::newRow("own folder") << "cli/a.cpp" << QByteArray("#include \"b.h\"\n") << QString();
    QTest::newRow("generated form") << "console/a.cpp" << QByteArray("#include \"ui_form.h\"\n") << QString();
    QTest::newRow("generated for all") << "cli/a.cpp" << QByteArray("#include \"config.h\"\n") << QString();
    QTest::newRow("core widget-free include") << "core/a.cpp" << QByteArray("#include <QString>\n") << QString();
    QTest::newRow("upward") << "core/a.cpp" << QByteArray("\n#include \"fansession.h\"\n")
                            << "core/a.cpp:2: core/ → console/session/ (\"fansession.h\") runs against the "
                               "dependency order";
    QTest::newRow("cli to app") << "cli/a.cpp" << QByteArray("#include \"c.h\"\n")
                                << "cli/a.cpp:1: cli/ → app/ (\"c.h\") runs against the dependency order";
    QTest::newRow("cli to widgets") << "cli/a.cpp" << QByteArray("#include \"w.h\"\n")
                                    << "cli/a.cpp:1: cli/ → widgets/ (\"w.h\") runs against the dependency order";
    // Nesting gives no right to the parent: console/session may not use a header of console,
    // though console may use those of console/session.
    QTest::newRow("session to its window")
        << "console/session/a.cpp" << QByteArray("#include \"nv.h\"\n")
        << "console/session/a.cpp:1: console/session/ → console/ (\"nv.h\") runs against the dependency order";
    // Found beside the including file, not through the index: the path from resources is cleaned
    // to widgets/w.h before its owner is sought.
    QTest::newRow("relative path up")
        << "resources/a.cpp" << QByteArray("#include \"../widgets/w.h\"\n")
        << "resources/a.cpp:1: resources/ → widgets/ (\"../widgets/w.h\") runs against the dependency order";
    // The header lies one level below sim, in sim/fan, so this row also covers the fallback in
    // targetAmong().
    QTest::newRow("simulator") << "dfu/a.cpp" << QByteArray("#include \"fanmodel.h\"\n")
                               << "dfu/a.cpp:1: dfu/ → sim/ (\"fanmodel.h\"): the program never includes sim/";
    QTest::newRow("test helper") << "app/a.cpp" << QByteArray("#include \"helper.h\"\n")
                                 << "app/a.cpp:1: app/ → tests/ (\"helper.h\"): the program never includes tests/";
    QTest::newRow("unknown") << "hid/a.cpp" << QByteArray("#include \"nowhere.h\"\n")
                             << "hid/a.cpp:1: \"nowhere.h\" is no header of the program";
    // The including file is a header here, which shows that .h files are read as well as .cpp
    // files.
    QTest::newRow("widget class") << "dfu/a.h" << QByteArray("#include <QDialog>\n")
                                  << "dfu/a.h:1: widget header <QDialog> in widget-free dfu/";
    // Recognised by the QtWidgets/ prefix, whereas the rows before and after it need the list of
    // header names.
    QTest::newRow("widget module path") << "curve/core/a.cpp" << QByteArray("#include <QtWidgets/QWidget>\n")
                                        << "curve/core/a.cpp:1: widget header <QtWidgets/QWidget> in "
                                           "widget-free curve/core/";
    QTest::newRow("widget lower-case") << "cli/a.cpp" << QByteArray("#include <qapplication.h>\n")
                                       << "cli/a.cpp:1: widget header <qapplication.h> in widget-free cli/";
    QTest::newRow("widgets where they belong") << "updater/a.cpp" << QByteArray("#include <QDialog>\n") << QString();
}

void tst_IncludeArrows::checkFindsWrongArrows()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, problem);

    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString src = tree.filePath(QStringLiteral("src"));
    const QString build = tree.filePath(QStringLiteral("build"));
    // Creates the parent folders first, as QFile does not, and reports false on a failed open or a
    // short write so that QVERIFY stops the row.
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    for (const QString &folder : programFolders())
        QVERIFY(QDir().mkpath(src + QLatin1Char('/') + folder));
    // These headers are the same for every row; where each one lies decides its owner, and so the
    // message a row expects.
    QVERIFY(put(src + QStringLiteral("/console/session/fansession.h"), "#pragma once\n"));
    QVERIFY(put(src + QStringLiteral("/console/nv.h"), "#pragma once\n"));
    QVERIFY(put(src + QStringLiteral("/cli/b.h"), "#pragma once\n"));
    QVERIFY(put(src + QStringLiteral("/app/c.h"), "#pragma once\n"));
    QVERIFY(put(src + QStringLiteral("/widgets/w.h"), "#pragma once\n"));
    QVERIFY(put(src + QStringLiteral("/sim/fan/fanmodel.h"), "#pragma once\n"));
    QVERIFY(put(src + QStringLiteral("/tests/support/helper.h"), "#pragma once\n"));
    // One generated header below a program folder and one outside all of them, for the two
    // outcomes of the build tree lookup.
    QVERIFY(put(build + QStringLiteral("/console/console_autogen/include/ui_form.h"), "#pragma once\n"));
    QVERIFY(put(build + QStringLiteral("/generated/config.h"), "#pragma once\n"));
    QVERIFY(put(src + QLatin1Char('/') + file, contents));

    // Built only after all files are written, because the constructor takes its index of the
    // headers once.
    const ArrowCheck check(src, build, widgetsHeaderFolder());
    QVERIFY2(check.widgetHeaderCount() > 100, qPrintable(widgetsHeaderFolder()));
    const QString folder = file.section(QLatin1Char('/'), 0, -2);
    const QStringList problems = check.violations(folder);
    // Comparing the whole list also catches a second, unexpected message for the same include.
    QCOMPARE(problems, problem.isEmpty() ? QStringList() : QStringList{problem});
}

TACHRA2_CORE_TEST_MAIN(tst_IncludeArrows)
#include "tst_includearrows.moc"
