// Times a program from its start to its picture on screen, from outside the
// process: starts the command, then polls the X server until the centre of some
// viewable top-level window shows the given colour, and prints the milliseconds
// that took. The program is then ended (SIGTERM to its process group, then
// SIGKILL if it does not end).
//
//   first_paint <red> <green> <blue> <command> [argument]...
//
// Exit code 0 with the milliseconds on stdout; 1 when the program ended first or
// the colour did not show within 60 seconds.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kTolerance = 12;  // per channel: JPEG and scaling move colours a little
constexpr auto kTimeout = std::chrono::seconds(60);
constexpr auto kPollEvery = std::chrono::microseconds(500);

pid_t running = 0;  // the program's process group, once started

// Windows may vanish between the listing and the look: such errors mean nothing.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool Near(unsigned long pixel, const XImage* image, int red, int green, int blue) {
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>((pixel >> shift) & 0xFF);
    };
    return std::abs(channel(image->red_mask) - red) <= kTolerance &&
           std::abs(channel(image->green_mask) - green) <= kTolerance &&
           std::abs(channel(image->blue_mask) - blue) <= kTolerance;
}

// Whether the centre of a viewable top-level window shows the colour.
bool ColourShown(Display* display, int red, int green, int blue) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
        if (attributes.map_state != IsViewable || attributes.width < 2 || attributes.height < 2) continue;
        XImage* image = XGetImage(display, children[i], attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes,
                                  ZPixmap);
        if (image == nullptr) continue;
        shown = Near(XGetPixel(image, 0, 0), image, red, green, blue);
        XDestroyImage(image);
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// SIGTERM to the program's process group; SIGKILL when it has not ended two
// seconds later (feh, caught in the middle of loading, sometimes lets SIGTERM
// pass).
void EndProgram(pid_t child) {
    kill(-child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: first_paint <red> <green> <blue> <command> [argument]...\n", stderr);
        return 1;
    }
    const int red = std::atoi(argv[1]);
    const int green = std::atoi(argv[2]);
    const int blue = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("first_paint: no X display\n", stderr);
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    if (ColourShown(display, red, green, blue)) {
        std::fputs("first_paint: the colour is on screen before the start\n", stderr);
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        setpgid(0, 0);
        // The program's output is not ours: a caller reading ours through a pipe
        // must not wait for a program that outlives us.
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) {
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
        }
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    setpgid(child, child);
    running = child;
    // A lost X connection ends us (Xlib exits); the program is ended first.
    XSetIOErrorHandler([](Display*) -> int {
        kill(-running, SIGTERM);
        _exit(1);
    });

    int result = 1;
    for (;;) {
        if (ColourShown(display, red, green, blue)) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(elapsed).count());
            result = 0;
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_paint: %s ended before its picture showed\n", argv[4]);
            XCloseDisplay(display);
            return 1;
        }
        if (std::chrono::steady_clock::now() - start > kTimeout) {
            std::fprintf(stderr, "first_paint: no picture from %s within %lld s\n", argv[4],
                         static_cast<long long>(kTimeout.count()));
            break;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    EndProgram(child);
    XCloseDisplay(display);
    return result;
}
