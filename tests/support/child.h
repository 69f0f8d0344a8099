#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtTest>

#include <type_traits>

namespace tachra2test {

// The child of parent with the given object name and type. A missing one
// fails the running test with its name and type, instead of a crash on a
// null pointer further on. What comes back then is a hidden, unnamed stand-in
// owned by parent, so that the lines up to the test function's next check
// run harmlessly.
template <typename T> T *child(QObject *parent, const char *name)
{
    if (T *found = parent->findChild<T *>(QLatin1String(name)))
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no %1 named \"%2\" in %3")
                                .arg(QLatin1String(T::staticMetaObject.className()), QLatin1String(name),
                                     QLatin1String(parent->metaObject()->className()))),
                 __FILE__, __LINE__);
    if constexpr (std::is_base_of<QWidget, T>::value) {
        T *standIn = new T(qobject_cast<QWidget *>(parent));
        standIn->hide();
        return standIn;
    } else {
        return new T(parent);
    }
}

} // namespace tachra2test
