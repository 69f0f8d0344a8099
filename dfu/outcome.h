#pragma once

#include "dfustatus.h"

#include <QString>
#include <QVector>

#include <utility>

namespace dfu {

// What a failed step has to say: one error, or (for a package file the disk
// would not read) the system's reason followed by what the flash made of
// it. A quiet failure says nothing: a search that found no device.
class Failure
{
public:
    struct Line
    {
        Error code;
        QString text; // null: the error carries no detail (an erase the device refused)
    };

    Failure(Error code, QString text = QString()) : m_lines{Line{code, std::move(text)}} {}
    static Failure quiet() { return Failure(); }

    // The same failure with one more line after what it says already.
    Failure then(Error code, QString text) const
    {
        Failure f = *this;
        f.m_lines.append(Line{code, std::move(text)});
        return f;
    }
    const QVector<Line> &lines() const { return m_lines; }

private:
    Failure() = default;
    QVector<Line> m_lines;
};

// A step that has nothing to hand back but its success.
struct Done
{
};

// The end of a step or a command: success with a value, or a failure.
template <typename T> class Outcome
{
public:
    Outcome(T value) : m_value(std::move(value)), m_ok(true) {}
    Outcome(Failure failure) : m_failure(std::move(failure)) {}

    explicit operator bool() const { return m_ok; }
    const T &value() const { return m_value; }
    const Failure &failure() const { return m_failure; }

private:
    T m_value{};
    Failure m_failure = Failure::quiet();
    bool m_ok = false;
};

using Step = Outcome<Done>;

// The description a device gives of itself.
struct Description
{
    QString text;
};

inline Step done()
{
    return Done{};
}

} // namespace dfu
