// What a hostile animated GIF costs while the picture box shows it, on the headless
// display: a file of 66 bytes whose logical screen is 8192 × 8192, so that each of
// its two frames composes to 64 Mi pixels, shown in a box of the viewer's client
// size, centred and shrunk to fit, with animation on.
//
// BM_ShownAnimation, one iteration: the hostile GIF shown for 3 s of the message
// loop, then, as the reference measured in the same run, the same two frames over
// a screen of the size the box draws (frames copied as they are, nothing shrunk):
//   cpu_ms_per_frame         the process's CPU time per frame change, hostile GIF
//   drawn_size_ms_per_frame  the same for the reference
//   cpu_over_drawn_size      goal: at most 1.5
//   copy_ms                  one drawn frame copied and the box around it painted,
//                            the least a frame change can cost
//   stretch_ms               one whole 8192² frame shrunk to the box: what every
//                            frame change cost while frames were kept whole
//   kept_MiB, budget_MiB     the rise of the resident size once decoded; goal: at
//                            most the budget, two drawn frames × 4 bytes + 8 MiB
//   peak_MiB, peak_budget_MiB  the rise at its peak while decoding; goal: at most
//                            the budget plus one full-size canvas (8192² × 4 bytes)
//   load_avg                 the one-minute load average when the run ended
// The resident size is the whole process's: this program runs nothing else.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/program.h"
#include "platform/display/headless.h"
#include "platform/runtime/components.h"
#include "platform/runtime/forms.h"
#include "platform/win/window.h"

namespace tavrel {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kScreen = 8192;
// The viewer's client area at its stored size; the box fills it.
constexpr int kBoxWidth = 841, kBoxHeight = 519;
constexpr WindowRef kWindow{41, 0};
constexpr WindowRef kBox{41, 1};

// Two frames of one pixel each, 100 ms apart, over a screen of side × side.
ByteBuffer TwoFrameGif(int side) {
    ByteBuffer gif = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&](int value) {
        gif.push_back(static_cast<std::uint8_t>(value & 0xFF));
        gif.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    word(side);
    word(side);
    gif.insert(gif.end(), {0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF});  // two colours: red, blue
    for (std::uint8_t index : {0, 1}) {
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0xFF, 0});  // 10 cs, no transparency
        gif.push_back(0x2C);
        word(0), word(0), word(1), word(1);
        gif.push_back(0);
        // Code size 2: clear (4), the index, end (5), packed low bits first.
        gif.insert(gif.end(), {2, 2, static_cast<std::uint8_t>(0x04 | index << 3 | (0x05 & 3) << 6), 0x05 >> 2, 0});
    }
    gif.push_back(0x3B);
    return gif;
}

double StatusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    }
    return 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

template <typename Work>
double MillisecondsPerRun(int runs, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

void LoadBox() {
    ResetFormsForTesting();
    ResetWindowManagerForTesting();
    if (!DisplayStarted() || ActiveHeadlessDisplay() == nullptr) {
        auto display = std::make_unique<HeadlessDisplay>();
        display->SetScreenSize(1920, 1080);
        InstallDisplayDriver(std::move(display));
        RegisterComponentKinds();
    }
    const std::string layout = "window 41 BenchWindow\n size " + std::to_string(kBoxWidth) + " " +
                               std::to_string(kBoxHeight) + "\n frame none\n visible yes\n" +
                               "component 1 Box PictureBox\n position 0 0\n size " + std::to_string(kBoxWidth) +
                               " " + std::to_string(kBoxHeight) +
                               "\n border thin\n background buttonface\n display-mode 2\n animation yes\n";
    std::string error;
    if (!InstallLayout(layout, error) || !RtLoadWindow(kWindow)) {
        std::fprintf(stderr, "gif_animation_bench: %s\n", error.c_str());
        std::exit(1);
    }
}

struct Shown {
    double cpuMsPerFrame = 0;
    int frames = 0;
    double keptMiB = 0, peakMiB = 0;
};

// Sets the picture, lets the box decode and paint it, then runs the message loop
// for a few seconds while it plays.
Shown ShowFor3Seconds(const ByteBuffer& gif) {
    HWND window = RtGetWindowHandle(kWindow);
    Shown shown;
    // While decoding, large blocks come straight from and go back to the system,
    // so that the resident size follows what is held; while playing, the paint's
    // window-sized surfaces come from the heap, as they do in a running program
    // once the allocator has adapted its threshold.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMiB("VmRSS:");
    RtWriteProperty(kBox, 10, gif);
    UpdateWindows();  // decodes and paints the first frame
    shown.peakMiB = StatusMiB("VmHWM:") - before;
    shown.keptMiB = StatusMiB("VmRSS:") - before;
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);

    const int presentsBefore = ActiveHeadlessDisplay()->Native(window)->presents;
    const double cpuBefore = CpuSeconds();
    std::jthread stopper([] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        PostQuitMessage(0);
    });
    MSG msg;
    while (GetMessageA(msg)) DispatchMessageA(msg);
    shown.frames = ActiveHeadlessDisplay()->Native(window)->presents - presentsBefore;
    shown.cpuMsPerFrame = 1000.0 * (CpuSeconds() - cpuBefore) / std::max(shown.frames, 1);
    RtWriteProperty(kBox, 10, ByteBuffer());
    UpdateWindows();
    return shown;
}

void BM_ShownAnimation(benchmark::State& state) {
    const ByteBuffer gif = TwoFrameGif(kScreen);
    LoadBox();
    UpdateWindows();
    Shown hostile, reference;
    for (auto _ : state) {
        hostile = ShowFor3Seconds(gif);
        // The same animation over a screen of the drawn size: its frames are copied
        // as they are, nothing to shrink.
        reference = ShowFor3Seconds(TwoFrameGif(kBoxHeight - 2));
    }

    // The reference: painting a still, drawn-size frame in the box's place.
    const gfx::Rect place = {1, 1, kBoxWidth - 2, kBoxHeight - 2};
    const gfx::Image drawn(place.height, place.height, gfx::Rgb(255, 0, 0));
    gfx::Image surface(kBoxWidth, kBoxHeight);
    const double copy = MillisecondsPerRun(200, [&] {
        gfx::Fill(surface, {0, 0, kBoxWidth, kBoxHeight}, gfx::kButtonFace);
        gfx::Blit(surface, drawn, place.x + (place.width - drawn.width) / 2, place.y);
        gfx::Outline(surface, {0, 0, kBoxWidth, kBoxHeight}, gfx::Rgb(0x64, 0x64, 0x64));
        benchmark::DoNotOptimize(surface.pixels.data());
    });
    const gfx::Image whole(kScreen, kScreen, gfx::Rgb(255, 0, 0));
    const double stretch = MillisecondsPerRun(2, [&] {
        gfx::Stretch(surface, whole, {place.x, place.y, place.height, place.height},
                     gfx::StretchQuality::AreaAverage);
    });

    const double budget = 2.0 * place.height * place.height * 4 / kMiB + 8;
    state.counters["frames_shown"] = hostile.frames;
    state.counters["cpu_ms_per_frame"] = hostile.cpuMsPerFrame;
    state.counters["drawn_size_ms_per_frame"] = reference.cpuMsPerFrame;
    state.counters["cpu_over_drawn_size"] = hostile.cpuMsPerFrame / reference.cpuMsPerFrame;
    state.counters["copy_ms"] = copy;
    state.counters["stretch_ms"] = stretch;
    state.counters["kept_MiB"] = hostile.keptMiB;
    state.counters["budget_MiB"] = budget;
    state.counters["peak_MiB"] = hostile.peakMiB;
    state.counters["peak_budget_MiB"] = budget + 4.0 * kScreen * kScreen / kMiB;
    state.counters["gif_bytes"] = static_cast<double>(gif.size());
    state.counters["load_avg"] = LoadAverage();
}

BENCHMARK(BM_ShownAnimation)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace tavrel

BENCHMARK_MAIN();
