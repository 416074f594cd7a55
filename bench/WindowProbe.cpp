// Starts a window program and says how long it took until its top-level window was on the
// screen (mapped and viewable), and how much memory it then held. Reported on one line:
// "<milliseconds> <resident KiB> <width>x<height>". The X server's map notice wakes the probe
// at once; without one it looks every 10 ms. The program is ended once measured.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Shown {
    int width = 0;
    int height = 0;
};

long WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return pid;
}

// A viewable top-level window of the process pid, if there is one yet.
std::optional<Shown> FindShown(Display* display, Atom pidAtom, pid_t pid) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Shown> shown;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return shown;
    }
    for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && WindowPid(display, children[i], pidAtom) == pid) {
            shown = Shown{attributes.width, attributes.height};
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return shown;
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;  // a window may go between listing and asking about it
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_probe PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_probe: no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::perror("window_probe: exec");
        _exit(127);
    }
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    std::optional<Shown> shown;
    while (!(shown = FindShown(display, pidAtom, pid))) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "window_probe: %s ended before its window showed\n", argv[1]);
            return 1;
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "window_probe: no window of %s within 30 s\n", argv[1]);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        pollfd x{ConnectionNumber(display), POLLIN, 0};
        poll(&x, 1, 10);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The memory once the first paint has surely happened: what the shown window holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rss = ResidentKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.1f %ld %dx%d\n", ms, rss, shown->width, shown->height);
    XCloseDisplay(display);
    return 0;
}
