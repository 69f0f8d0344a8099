/*
 * Picks the toolkit's own options out of a raw argument list by name, so that a parser that does
 * not know them can check the rest. Both functions reduce an argument to its bare option name
 * first; one drops the matches, the other looks for a named platform or display.
 */
#include "toolkitoptions.h"

#include <QtGlobal>

namespace {

// Options the GUI and widget applications read, with or without a value.
const char *const valued[] = {"platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
                              "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
                              "style",       "stylesheet",         "qmljsdebugger", "name",    "title",
                              "visual"};
const char *const switches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// "-style" and "--style" alike, as the toolkit takes both.
QString optionName(const QString &arg)
{
    // Positional arguments, "-" and "--" give an empty name, which matches neither list.
    // "--style=fusion" gives "style".
    if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-") || arg == QLatin1String("--"))
        return QString();
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

template <size_t N> bool among(const QString &name, const char *const (&list)[N])
{
    for (const char *entry : list)
        if (name == QLatin1String(entry))
            return true;
    return false;
}

} // namespace

QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // The program name stays first, since QCommandLineParser::process() skips the first entry.
        if (i == 0) {
            kept << arg;
            continue;
        }
        // Everything after "--" is a positional argument.
        if (arg == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        const QString name = optionName(arg);
        if (among(name, switches)) {
            continue;
        }
        if (among(name, valued)) {
            // "-style fusion" drops two entries, "-style=fusion" one. A valued option at the very
            // end moves i past the list, and the loop ends.
            if (!arg.contains(QLatin1Char('=')))
                ++i; // the value follows
            continue;
        }
        kept << arg;
    }
    return kept;
}

bool displayAvailable(const QStringList &arguments)
{
    // A variable that is set but empty counts as not set. No connection is tried.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString name = optionName(arguments.at(i));
        if (name == QLatin1String("platform") || name == QLatin1String("display"))
            return true;
    }
    return false;
}
