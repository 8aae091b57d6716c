// Opening a locked picture in the viewer, at the window's stored size, on the
// headless display: from the start of ViewLockedFile to the first painted frame
// (reading, unlocking, measuring, decoding, laying out and painting).
//
// Input: $TAVREL_BENCH_INPUT_DIR/clear.jpg (bench/viewer_vs_djpeg.sh makes a
// 24-megapixel one); the benchmark locks it with the program's routine into
// viewer.tavrel beside it. The pass phrase comes from TAVREL_SETTINGS.
//
// BM_OpenLockedPicture: the time per open, and counters for the comparison: the
// picture's natural size, the size it was decoded at (scale_eighths: the DCT scale
// in eighths) and the locked file's size.
// BM_PeakMemory: one open in a process of its own (--benchmark_filter): the rise of
// the resident size from just before the open to its peak, beside the budget of
// four times the decoded picture plus the file twice.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/globals.h"
#include "app/program.h"
#include "app/window_refs.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/display/headless.h"
#include "platform/files/files.h"
#include "platform/picture/picture.h"
#include "platform/runtime/components.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/platform_testing.h"
#include "platform/runtime/program.h"
#include "platform/runtime/program_testing.h"
#include "platform/text/codepage.h"
#include "platform/win/window.h"
#include "viewer/view_locked_file.h"

namespace tavrel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

std::string InputDir() {
    const char* dir = std::getenv("TAVREL_BENCH_INPUT_DIR");
    return dir ? dir : ".";
}

// Locks clear.jpg into viewer.tavrel once; gives the locked file's path.
const std::string& LockedInput() {
    static const std::string path = [] {
        const std::string clear = InputDir() + "/clear.jpg", locked = InputDir() + "/viewer.tavrel";
        const ByteBuffer bytes = RtReadFile(AnsiFromUtf8(clear));
        if (bytes.empty() || PassPhrase().empty()) {
            std::fprintf(stderr, "viewer_bench: needs %s and TAVREL_SETTINGS\n", clear.c_str());
            std::exit(1);
        }
        if (!RtWriteFile(AnsiFromUtf8(locked), RtEncryptData(bytes, PassPhrase(), kLockedDataSelector))) std::exit(1);
        return locked;
    }();
    return path;
}

Clock::time_point openStarted;

// The created event as the program handles it on the viewing road, clocked.
void ClockedViewerCreated() {
    RtGetCommandLine(Arguments);
    openStarted = Clock::now();
    ViewLockedFile();
}

// A fresh headless window system with the viewer's layout and handlers.
void PrepareViewer() {
    ResetPlatformForTesting();
    if (!DisplayStarted() || ActiveHeadlessDisplay() == nullptr) {
        auto display = std::make_unique<HeadlessDisplay>();
        display->SetScreenSize(1920, 1080);
        InstallDisplayDriver(std::move(display));
        RegisterComponentKinds();
    }
    std::string error;
    if (!ReadStoredLayouts(error)) {
        std::fprintf(stderr, "viewer_bench: %s\n", error.c_str());
        std::exit(1);
    }
    RtRegisterEventHandler("OnViewerCreated", ClockedViewerCreated);
    RtRegisterEventHandler("OnViewerSizeChanged", OnViewerSizeChanged);
    SetProcessArgumentsForTesting({"tavrel", LockedInput()});
}

// Opens the viewer and paints its first frame; gives the seconds since
// ViewLockedFile started.
double OpenAndPaint() {
    RtLoadStartupWindow(ViewerWindow);
    UpdateWindows();
    const double seconds = std::chrono::duration<double>(Clock::now() - openStarted).count();
    const HeadlessDisplay::NativeWindow* native = ActiveHeadlessDisplay()->Native(RtGetWindowHandle(ViewerWindow));
    if (native == nullptr || native->presents == 0) std::abort();  // nothing was painted
    return seconds;
}

struct DecodedSize {
    int naturalWidth = 0, naturalHeight = 0, width = 0, height = 0;
};

// What the box decodes for the window's stored size (the same hint the box gives).
DecodedSize DecodedForViewer() {
    const ByteBuffer clear = RtReadFile(AnsiFromUtf8(InputDir() + "/clear.jpg"));
    picture::DecodeOptions options;
    const int inset = 2;  // the box's border
    options.boxWidth = RtGetClientWidth(ViewerWindow) - inset;
    options.boxHeight = RtGetClientHeight(ViewerWindow) - inset;
    const picture::Decoded decoded = picture::DecodePicture(clear, options);
    if (!decoded.Ok()) std::abort();
    const gfx::Image& frame = decoded.picture.frames[0].image;
    return {decoded.picture.width, decoded.picture.height, frame.width, frame.height};
}

void BM_OpenLockedPicture(benchmark::State& state) {
    PrepareViewer();
    for (auto _ : state) {
        state.SetIterationTime(OpenAndPaint());
        state.PauseTiming();
        RtDestroyWindow(ViewerWindow, true);
        state.ResumeTiming();
    }
    OpenAndPaint();
    const DecodedSize size = DecodedForViewer();
    state.counters["natural_width"] = size.naturalWidth;
    state.counters["natural_height"] = size.naturalHeight;
    state.counters["decoded_width"] = size.width;
    state.counters["decoded_height"] = size.height;
    state.counters["scale_eighths"] = 8.0 * size.width / size.naturalWidth;
    state.counters["file_MiB"] = static_cast<double>(RtReadFile(AnsiFromUtf8(LockedInput())).size()) / kMiB;
    RtDestroyWindow(ViewerWindow, true);
}

// A /proc/self/status value in KiB.
double StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size()));
    }
    return 0;
}

void BM_PeakMemory(benchmark::State& state) {
    // Large blocks straight from and back to the system, as they would be in a
    // fresh viewer, so that what the set-up freed does not hide the peak.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    PrepareViewer();
    LockedInput();
    double rise = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        const double before = StatusKiB("VmRSS:");
        OpenAndPaint();
        rise = (StatusKiB("VmHWM:") - before) / 1024.0;
    }
    const DecodedSize size = DecodedForViewer();
    const double decoded = 4.0 * size.width * size.height / kMiB;
    const double file = static_cast<double>(RtReadFile(AnsiFromUtf8(LockedInput())).size()) / kMiB;
    state.counters["peak_rise_MiB"] = rise;
    state.counters["decoded_MiB"] = decoded;
    state.counters["file_MiB"] = file;
    state.counters["budget_MiB"] = 4 * decoded + 2 * file;
    RtDestroyWindow(ViewerWindow, true);
}

BENCHMARK(BM_OpenLockedPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tavrel

BENCHMARK_MAIN();
