// Test helper: waits until a top-level window with the given title exists on
// the X display, then asks it to close the way a window manager does (a
// WM_DELETE_WINDOW client message). Exit status 0 when the message was sent,
// 1 when no such window appeared within the time limit. With --find-only it
// leaves the window alone and only waits for it to be shown.
//   xclosewindow TITLE TIMEOUT_MS [--find-only]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Windows come and go while they are looked at; a request about one that
// has just gone fails with BadWindow, which must not end the helper.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

std::string windowTitle(Display *dpy, Window w)
{
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

Window findWindow(Display *dpy, const std::string &title)
{
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n))
        return 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes attr{};
        if (XGetWindowAttributes(dpy, children[i], &attr) && attr.map_state == IsViewable &&
            windowTitle(dpy, children[i]) == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    const bool findOnly = argc == 4 && std::strcmp(argv[3], "--find-only") == 0;
    if (argc != 3 && !findOnly) {
        std::fprintf(stderr, "usage: %s TITLE TIMEOUT_MS [--find-only]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
    XSetErrorHandler(ignoreXError);
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xclosewindow: cannot open the display\n");
        return 2;
    }
    // Map and property changes on the root's children wake the wait below.
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask | PropertyChangeMask);
    Window target = 0;
    while (!(target = findWindow(dpy, title))) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (!XPending(dpy)) {
            pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
            // Titles are set without a root event; look again at least every 100 ms.
            poll(&pfd, 1, int(std::min<long long>(left.count(), 100)));
        }
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
        }
    }
    if (!target) {
        std::fprintf(stderr, "xclosewindow: no window titled '%s'\n", title.c_str());
        XCloseDisplay(dpy);
        return 1;
    }
    if (findOnly) {
        XCloseDisplay(dpy);
        return 0;
    }
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XFlush(dpy);
    XCloseDisplay(dpy);
    return 0;
}
