// The cipher's own speed on one thread, per engine (BM_Cipher). Lock and unlock
// throughput over whole files of 64 MiB and 256 MiB, on one thread
// (BM_Lock, BM_Unlock: the cipher's own speed) and spread over the worker pool as
// the program runs it (BM_LockPooled, BM_UnlockPooled). BM_LockSmall and
// BM_UnlockSmall compare the two around the size where spreading starts to pay
// (set by kSpreadThresholdBytes), over inputs that stay in the cache.
//
// The input is read from $TAVREL_BENCH_INPUT_DIR/input-<MiB>.bin when that is set
// (bench/lockfile_vs_openssl.sh hands OpenSSL the same files), else made up of
// random bytes. The counter peak_MiB is the process's peak resident size: run one
// benchmark per process (--benchmark_filter) to read it for that case alone.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <x86intrin.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "lockfile/des.h"
#include "lockfile/locked_data.h"

namespace tavrel {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// 文本口令： and 32 letters and digits, the shipped phrase; the settings are not
// needed to measure the cipher.
const Text kPhrase = "\xCE\xC4\xB1\xBE\xBF\xDA\xC1\xEE\xA3\xBA" "W4KT7BPJ2VH9CGZ5XQ3DNR6YMF8SLA1U";

ByteBuffer Input(std::size_t mebibytes) {
    if (const char* dir = std::getenv("TAVREL_BENCH_INPUT_DIR")) {
        // Read into a buffer of the final size, so the peak holds no growing copies.
        std::ifstream file(std::string(dir) + "/input-" + std::to_string(mebibytes) + ".bin", std::ios::binary);
        ByteBuffer bytes(mebibytes * kMiB);
        file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file || file.peek() != std::char_traits<char>::eof()) std::abort();  // not the script's file
        return bytes;
    }
    ByteBuffer bytes(mebibytes * kMiB);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t value = random();
        for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
    return bytes;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void Report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["peak_MiB"] = PeakMiB();
    state.counters["input_MiB"] = static_cast<double>(bytes) / kMiB;
}

void Lock(benchmark::State& state, const ByteBuffer& input, CipherThreads threads) {
    for (auto _ : state) {
        ByteBuffer locked = LockData(input, kPhrase, 1, threads);
        if (locked.size() < input.size()) state.SkipWithError("locking failed");
        benchmark::DoNotOptimize(locked.data());
    }
}

void Unlock(benchmark::State& state, const ByteBuffer& locked, CipherThreads threads) {
    for (auto _ : state) {
        ByteBuffer plain = UnlockData(locked, kPhrase, 1, threads);
        if (plain.size() + 8 < locked.size()) state.SkipWithError("unlocking failed");
        benchmark::DoNotOptimize(plain.data());
    }
}

template <CipherThreads Threads>
void BM_LockFile(benchmark::State& state) {
    const ByteBuffer input = Input(static_cast<std::size_t>(state.range(0)));
    Lock(state, input, Threads);
    Report(state, input.size());
}

template <CipherThreads Threads>
void BM_UnlockFile(benchmark::State& state) {
    const ByteBuffer locked = RtEncryptData(Input(static_cast<std::size_t>(state.range(0))), kPhrase, 1);
    Unlock(state, locked, Threads);
    Report(state, locked.size());
}

// range(0) bytes of made-up data; range(1) 0 for one thread, 1 for the pool.
ByteBuffer SmallInput(benchmark::State& state) {
    ByteBuffer bytes(static_cast<std::size_t>(state.range(0)));
    std::mt19937 random(1);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}
CipherThreads SmallThreads(benchmark::State& state) {
    return state.range(1) == 0 ? CipherThreads::One : CipherThreads::AllCores;
}

void BM_LockSmall(benchmark::State& state) {
    const ByteBuffer input = SmallInput(state);
    Lock(state, input, SmallThreads(state));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_UnlockSmall(benchmark::State& state) {
    const ByteBuffer locked = RtEncryptData(SmallInput(state), kPhrase, 1);
    Unlock(state, locked, SmallThreads(state));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * locked.size()));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (std::int64_t kib : {16, 32, 64, 128, 200, 512, 1024, 2048, 4096}) {
        for (std::int64_t pooled : {0, 1}) benchmark->Args({kib * 1024, pooled});
    }
}

// The cipher alone on one thread over 4 MiB between buffers made beforehand:
// range(0) the engine (0 the table, 1 the bit-sliced AVX-512 one), range(1) 0 to
// encipher (lock), 1 to decipher (unlock). Counts time-stamp counter ticks per
// byte as cycles_per_byte.
void BM_Cipher(benchmark::State& state) {
    const auto engine = state.range(0) == 0 ? des::Engine::Table : des::Engine::BitSlicedAvx512;
    if (!des::Supports(engine)) {
        state.SkipWithError("this processor has no AVX-512");
        return;
    }
    const auto direction = state.range(1) == 0 ? des::Direction::Encipher : des::Direction::Decipher;
    const des::Cipher cipher(DesKeyFromFoldedKey(FoldKey(kPhrase)), direction, engine);
    ByteBuffer in(4 * kMiB);
    std::mt19937_64 random(5);
    for (auto& byte : in) byte = static_cast<std::uint8_t>(random());
    ByteBuffer out(in.size());
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        const std::uint64_t start = __rdtsc();
        cipher.Apply(in.data(), out.data(), in.size() / 8);
        ticks += __rdtsc() - start;
        benchmark::DoNotOptimize(out.data());
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(in.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["cycles_per_byte"] = static_cast<double>(ticks) / bytes;
}

// Named as bench/lockfile_vs_openssl.sh asks for them.
void BM_Lock(benchmark::State& state) { BM_LockFile<CipherThreads::One>(state); }
void BM_Unlock(benchmark::State& state) { BM_UnlockFile<CipherThreads::One>(state); }
void BM_LockPooled(benchmark::State& state) { BM_LockFile<CipherThreads::AllCores>(state); }
void BM_UnlockPooled(benchmark::State& state) { BM_UnlockFile<CipherThreads::AllCores>(state); }

BENCHMARK(BM_Lock)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Unlock)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LockPooled)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UnlockPooled)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Cipher)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LockSmall)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UnlockSmall)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tavrel

BENCHMARK_MAIN();
