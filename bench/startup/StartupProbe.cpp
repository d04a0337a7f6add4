// Starts a program and watches it from outside, on the X display: when its
// first window maps, when that window is first drawn (the X DAMAGE extension),
// and its resident memory at a given time after the start (/proc). Then ends it.
//
//     blokkari_startup_probe <milliseconds after the start> <program> [arguments...]
//
// prints "<map ms> <first paint ms> <resident KiB>", times from the start.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto GiveUpAfter = std::chrono::seconds(20);

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long ResidentKiB(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

pid_t Start(char** command)
{
    const pid_t process = fork();
    if (process == 0) {
        execv(command[0], command);
        _exit(127);
    }
    return process;
}

bool NextEvent(Display* display, XEvent& event, Clock::time_point deadline)
{
    while (XPending(display) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
    XNextEvent(display, &event);
    return true;
}

// A window of the program may be gone before its damage object is made.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <milliseconds after the start> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t program = Start(argv + 2);
    double map = -1;
    double paint = -1;
    Window mapped = 0;
    XEvent event;
    while (paint < 0 && NextEvent(display, event, start + GiveUpAfter)) {
        if (event.type == CreateNotify) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && mapped == 0) {
            mapped = event.xmap.window;
            map = MillisecondsSince(start);
        } else if (event.type == damageEvent + XDamageNotify
                   && reinterpret_cast<XDamageNotifyEvent&>(event).drawable == mapped && mapped != 0) {
            paint = MillisecondsSince(start);
        }
    }
    if (map >= 0)
        std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(std::atof(argv[1])));
    const long resident = ResidentKiB(program);
    kill(program, SIGTERM);
    waitpid(program, nullptr, 0);
    std::printf("%.2f %.2f %ld\n", map, paint, resident);
    return map < 0 || paint < 0 ? 1 : 0;
}
