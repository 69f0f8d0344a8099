// tachra2-startwatch [--idle-ms N] PROGRAM [ARGS...]
//
// Starts PROGRAM on the X server in $DISPLAY and watches the server, from
// outside the program, for its first top-level window to be mapped. Prints
//     startup_ms=<process start to window mapped> hwm_kb=<peak RSS>
// where the peak RSS is read once the program has been idle for N ms
// (default 1500) after its window appeared; then ends the program.
// The same observer serves every program compared, so none needs a hook.

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long statusField(pid_t pid, const char *name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    return -1;
}

int fail(const char *what, pid_t child)
{
    std::fprintf(stderr, "tachra2-startwatch: %s\n", what);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int idleMs = 1500;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--idle-ms") == 0) {
        idleMs = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc)
        return fail("usage: tachra2-startwatch [--idle-ms N] PROGRAM [ARGS...]", 0);

    int screenNo = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNo);
    if (!c || xcb_connection_has_error(c))
        return fail("cannot reach the X server in $DISPLAY", 0);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so the server watches before the program starts.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0)
        return fail("cannot fork", 0);
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("tachra2-startwatch: exec");
        _exit(127);
    }

    double shown = -1;
    const double limit = start + 20000;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (shown < 0) {
        const double left = limit - nowMs();
        if (left <= 0)
            return fail("no window within 20 s", child);
        if (poll(&pfd, 1, int(left) + 1) < 0 && errno != EINTR)
            return fail("poll", child);
        while (xcb_generic_event_t *ev = xcb_poll_for_event(c)) {
            if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t *>(ev)->override_redirect && shown < 0)
                shown = nowMs();
            std::free(ev);
        }
        if (xcb_connection_has_error(c))
            return fail("lost the X server", child);
        if (waitpid(child, nullptr, WNOHANG) == child)
            return fail("the program ended before showing a window", 0);
    }

    // Idle: nothing to do but let the program settle.
    const timespec idle{idleMs / 1000, (idleMs % 1000) * 1000000L};
    nanosleep(&idle, nullptr);
    const long hwm = statusField(child, "VmHWM");
    const long rss = statusField(child, "VmRSS");
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    std::printf("startup_ms=%.1f hwm_kb=%ld rss_kb=%ld\n", shown - start, hwm, rss);
    return 0;
}
