// The viewer's road before its window shows, on a large locked file whose unlocked
// bytes hold no zero byte (so that, read as text, the whole buffer is one text):
// read, unlock, then measure height and width, each step clocked on its own.
//
// BM_ViewerRoad/<MiB>, for 64 and 256 MiB of unlocked data:
//   read_ms, unlock_ms, measure_ms  the three steps (measure: both measurements)
//   exists_ms        the measurement's existence test of the whole buffer as a
//                    path; goal: a constant (well under a millisecond) at both sizes
//   text_ms, block_ms  what each measurement repeats in proportion to the buffer:
//                    its text (the bytes before the first zero) and its global
//                    memory block (allocated, then the bytes copied in)
//   copy_ms          one plain copy of the buffer into fresh memory, for scale
//   measure_over_unlock  goal: at most 0.5 at every size
//   load_avg         the one-minute load average when the run ended
// Needs the shipped settings (run from the build folder or set TAVREL_SETTINGS).
// The locked files go to a fresh folder under $TMPDIR, removed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "platform/files/files.h"
#include "platform/memory/global_memory.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"
#include "viewer/picture_measure.h"

namespace tavrel {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-large-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void BM_ViewerRoad(benchmark::State& state) {
    if (PassPhrase().empty()) {
        state.SkipWithError("needs the settings (TAVREL_SETTINGS)");
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const Folder folder;
    const Text locked = AnsiFromUtf8((folder.path / "large.tavrel").string());
    {
        ByteBuffer clear(bytes, 'x');
        if (!RtWriteFile(locked, RtEncryptData(clear, PassPhrase(), kLockedDataSelector))) std::abort();
    }
    double read = 0, unlock = 0, measure = 0, exists = 0, textCopy = 0, blockCopy = 0, plainCopy = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        ByteBuffer fileBytes = RtReadFile(locked);
        read = MillisecondsSince(start);

        start = Clock::now();
        ByteBuffer unlocked = RtDecryptData(fileBytes, PassPhrase(), kLockedDataSelector);
        ByteBuffer().swap(fileBytes);
        unlock = MillisecondsSince(start);
        if (unlocked.size() != bytes) std::abort();

        start = Clock::now();
        benchmark::DoNotOptimize(GetPictureHeight(unlocked) + GetPictureWidth(unlocked));
        measure = MillisecondsSince(start);

        // What the measurement is made of, each step once.
        start = Clock::now();
        const Text text = RtToText(unlocked);
        textCopy = MillisecondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(PathFileExistsA(text));
        exists = MillisecondsSince(start);
        start = Clock::now();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, unlocked.size());
        RtlMoveMemory(GlobalLock(block), unlocked.data(), unlocked.size());
        GlobalUnlock(block);
        GlobalFree(block);
        blockCopy = MillisecondsSince(start);
        start = Clock::now();
        ByteBuffer copy(unlocked.begin(), unlocked.end());
        benchmark::DoNotOptimize(copy.data());
        plainCopy = MillisecondsSince(start);
    }
    state.counters["read_ms"] = read;
    state.counters["unlock_ms"] = unlock;
    state.counters["measure_ms"] = measure;
    state.counters["exists_ms"] = exists;
    state.counters["text_ms"] = textCopy;
    state.counters["block_ms"] = blockCopy;
    state.counters["copy_ms"] = plainCopy;
    state.counters["measure_over_unlock"] = measure / unlock;
    state.counters["load_avg"] = LoadAverage();
}

BENCHMARK(BM_ViewerRoad)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tavrel

BENCHMARK_MAIN();
