// Reading a large registry hive: its text parsed, then every key looked up by a
// path in other case, as the registration's export does for each key.
//
// BM_ReadHive/<keys>, for 10,000 and 20,000 keys (each "[.ext<i>\shell\open\command]"
// with a default value; its three parents are made on the way):
//   us_per_key   the time per key read and looked up; goal: at 20,000 keys at
//                most 1.5 times what it is at 10,000 (linear time; the margin is
//                for the cache misses of the larger index, while a lookup that
//                scans every key, as reading once did, costs twice as much per
//                key at twice the keys: about 2 ms per key at these sizes)
//   hive_KiB     the text's size
//   load_avg     the one-minute load average when the run ended

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/registry/hive.h"

namespace tavrel::registry {
namespace {

// The number i in five digits: every key path is as long as every other, so a
// lookup that compares paths finds no shortcut in their lengths.
std::string Padded(int i) {
    std::string n = std::to_string(i);
    return std::string(5 - n.size(), '0') + n;
}

std::string HiveText(int keys) {
    std::string text = "; tavrel registry hive 1\n";
    for (int i = 0; i < keys; ++i) {
        const std::string n = Padded(i);
        text += "[.ext" + n + "\\shell\\open\\command]\n@=\"/opt/viewer" + n + " \\\"%1\\\"\"\n";
    }
    return text;
}

void BM_ReadHive(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const std::string text = HiveText(keys);
    std::vector<Text> lookups;
    for (int i = 0; i < keys; ++i) lookups.push_back(".EXT" + Padded(i) + "\\Shell\\Open\\Command");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<Hive> hive = Hive::Parse(text);
        if (!hive) std::abort();
        for (const Text& path : lookups) {
            if (hive->FindKey(path) == nullptr) std::abort();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_key"] = 1e6 * seconds / static_cast<double>(state.iterations()) / keys;
    state.counters["hive_KiB"] = static_cast<double>(text.size()) / 1024.0;
    double load[1] = {0};
    state.counters["load_avg"] = getloadavg(load, 1) == 1 ? load[0] : -1;
}

BENCHMARK(BM_ReadHive)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::registry

BENCHMARK_MAIN();
