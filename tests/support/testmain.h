#pragma once

#include <QCoreApplication>
#include <QtTest>

namespace tachra2test {

// Points the settings store at a private temporary folder. Must run before
// the application object exists, so that no test ever touches the user's
// real configuration.
void isolateEnvironment();

// Identity used by every test application (the same as the program's).
void setIdentity();

// Empties the isolated settings store; call it from init() so that every
// test case starts with a fresh, empty store.
void freshSettings();

// Folder that holds the isolated configuration (XDG_CONFIG_HOME).
QString configFolder();

} // namespace tachra2test

namespace tachra2test {
// A library's PUBLIC links are transitive: QtWidgets could reach a test of
// a widget-free library through one of them, and the test would still build.
#ifdef QT_WIDGETS_LIB
inline constexpr bool widgetsLinked = true;
#else
inline constexpr bool widgetsLinked = false;
#endif
} // namespace tachra2test

// Like QTEST_GUILESS_MAIN, with an isolated settings store: for the tests of
// libraries that need no widget (registered with tachra2_add_test(... CORE)).
#define TACHRA2_CORE_TEST_MAIN(TestObject)                                                                             \
    static_assert(!tachra2test::widgetsLinked, "a test on QCoreApplication links a widget library");                   \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        tachra2test::isolateEnvironment();                                                                             \
        QCoreApplication app(argc, argv);                                                                              \
        tachra2test::setIdentity();                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#ifdef QT_WIDGETS_LIB
#include <QApplication>

// Like QTEST_MAIN, with an isolated settings store and the offscreen platform.
#define TACHRA2_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        tachra2test::isolateEnvironment();                                                                             \
        QApplication app(argc, argv);                                                                                  \
        tachra2test::setIdentity();                                                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
#endif
