// A drop of 1,000 files of 200 KB each through ProcessDroppedFile, locked and then
// unlocked, beside `cp` of the same files into a fresh folder.
//
// The batch window is loaded on the headless display (the step reads the mode
// button and writes the status label); the desktop is a temporary folder and
// opening the output folder is recorded, not run. Every iteration writes into a
// fresh output folder, as cp does. Needs the shipped settings: run from the build
// folder or set TAVREL_SETTINGS (bench/drop_vs_cp.sh does).
//
// The work folder is $TAVREL_BENCH_WORK_DIR when set (to measure on a chosen file
// system), else a fresh folder under the system's temporary folder.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/window_refs.h"
#include "batch/batch_texts.h"
#include "batch/file_names.h"
#include "batch/process_dropped_file.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/display/headless.h"
#include "platform/memory/allocator_tuning.h"
#include "platform/runtime/components.h"
#include "platform/runtime/forms.h"
#include "platform/runtime/worker_pool.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_testing.h"
#include "platform/shell/spawn.h"
#include "platform/text/codepage.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;
constexpr std::size_t kFileBytes = 200 * 1000;

struct Workspace {
    fs::path root;
    fs::path pictures;  // the 1,000 inputs
    fs::path locked;    // the same, locked, as the unlock drop's inputs
    fs::path desktop;
    std::vector<Text> picturePaths;
    std::vector<Text> lockedPaths;

    Workspace() {
        const char* chosen = std::getenv("TAVREL_BENCH_WORK_DIR");
        fs::path base = chosen != nullptr && chosen[0] != '\0' ? fs::path(chosen) : fs::temp_directory_path();
        std::string pattern = (base / "tavrel-drop-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        pictures = root / "pictures";
        locked = root / "locked";
        desktop = root / "Desktop";
        fs::create_directories(pictures);
        fs::create_directories(locked);
        fs::create_directories(desktop);
        ::setenv("TAVREL_DESKTOP_DIR", desktop.c_str(), 1);

        std::mt19937_64 random(7);
        std::string bytes(kFileBytes, '\0');
        for (int i = 0; i < kFiles; ++i) {
            for (std::size_t k = 0; k + 8 <= bytes.size(); k += 8) {
                const std::uint64_t value = random();
                for (int b = 0; b < 8; ++b) bytes[k + b] = static_cast<char>(value >> (8 * b));
            }
            const fs::path file = pictures / ("picture " + std::to_string(i) + ".jpg");
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            picturePaths.push_back(AnsiFromUtf8(file.string()));
            // The unlock drop's input: what the lock drop writes for this file.
            const ByteBuffer lockedBytes = RtEncryptData(ToBytes(bytes), PassPhrase(), kLockedDataSelector);
            const fs::path lockedFile = locked / ("picture " + std::to_string(i) + ".tavrel");
            std::ofstream(lockedFile, std::ios::binary)
                .write(reinterpret_cast<const char*>(lockedBytes.data()), static_cast<std::streamsize>(lockedBytes.size()));
            lockedPaths.push_back(AnsiFromUtf8(lockedFile.string()));
        }
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Workspace& Work() {
    static Workspace work;
    return work;
}

// The batch window as the program loads it, without its handlers.
void LoadBatchWindow() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    TuneAllocatorForWholeFiles();  // as the program's start does
    if (PassPhrase().empty()) {
        std::fprintf(stderr, "drop_bench: no pass phrase; set TAVREL_SETTINGS\n");
        std::exit(1);
    }
    InstallDisplayDriver(std::make_unique<HeadlessDisplay>());
    RegisterComponentKinds();
    std::string error;
    if (!ReadStoredLayouts(error) || !RtLoadWindow(BatchWindow)) {
        std::fprintf(stderr, "drop_bench: %s\n", error.c_str());
        std::exit(1);
    }
    SetShellExecuteHandlerForTesting([](const Text&) {});
}

void Drop(const std::vector<Text>& paths) {
    const auto count = static_cast<std::int32_t>(paths.size());
    for (std::int32_t i = 1; i <= count; ++i) {
        const Text& path = paths[static_cast<std::size_t>(i - 1)];
        ProcessDroppedFile(count, i, path, ExtensionAfterLastDot(path));
    }
}

// Empties the desktop, so every iteration writes its outputs afresh.
void ClearDesktop() {
    for (const auto& entry : fs::directory_iterator(Work().desktop)) fs::remove_all(entry.path());
}

void Report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles);
}

// User and system time of the whole process, every thread of it, in milliseconds.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Times the drops of paths; reports the process's CPU time per drop as cpu_ms.
// range(0) 1 runs them on one thread, as the same drop would without the pool.
void TimeDrops(benchmark::State& state, const std::vector<Text>& paths) {
    LimitParallelThreads(state.range(0) == 1 ? 1 : 0);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearDesktop();
        state.ResumeTiming();
        const double before = ProcessCpuMs();
        Drop(paths);
        cpu += ProcessCpuMs() - before;
    }
    LimitParallelThreads(0);
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

void BM_DropLock(benchmark::State& state) {
    LoadBatchWindow();
    RtWriteProperty(ModeButton, kCaptionProperty, batch_text::kLockModeCaption);
    TimeDrops(state, Work().picturePaths);
    Report(state);
}

void BM_DropUnlock(benchmark::State& state) {
    LoadBatchWindow();
    RtWriteProperty(ModeButton, kCaptionProperty, batch_text::kUnlockModeCaption);
    TimeDrops(state, Work().lockedPaths);
    Report(state);
}

// cp of the given inputs into a fresh folder, one process, as a user would type it.
void CopyAll(benchmark::State& state, const fs::path& from) {
    Workspace& work = Work();
    const fs::path target = work.root / "copy";
    std::vector<std::string> arguments = {"cp", "--"};
    for (const auto& entry : fs::directory_iterator(from)) arguments.push_back(entry.path().string());
    arguments.push_back(target.string());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        if (RunProgram(arguments, std::chrono::minutes(5)) != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
    Report(state);
}

void BM_CpPictures(benchmark::State& state) { CopyAll(state, Work().pictures); }
void BM_CpLocked(benchmark::State& state) { CopyAll(state, Work().locked); }

// Each drop beside the cp of its own inputs; bench/drop_vs_cp.sh runs them in
// random interleaved repetitions, so that each ratio compares like moments of a
// busy machine. The drops' argument: 0 as the program runs them, 1 on one thread.
BENCHMARK(BM_CpPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DropLock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CpLocked)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DropUnlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace tavrel

BENCHMARK_MAIN();
