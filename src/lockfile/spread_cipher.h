#pragma once
// The cipher over a long run of blocks, spread over the machine's cores. Blocks
// are enciphered each on its own, so any split gives the same bytes.

#include <cstddef>
#include <cstdint>

#include "lockfile/des.h"

namespace tavrel {

enum class CipherThreads {
    One,       // all on the calling thread
    AllCores,  // runs long enough to pay for it split over the worker pool
};

// Runs of fewer bytes than this stay on the calling thread. Waking a sleeping
// thread costs some microseconds of system time on both sides, and on a machine
// busy with other work the woken thread may start late and the caller then waits
// for its last piece. Measured with bench/lockfile_bench's BM_LockSmall and
// BM_UnlockSmall on 8 cores at a load average of 4 to 5: up to 512 KiB the pool
// gained nothing, or lost; so a drop of picture-sized files runs on one thread.
inline constexpr std::size_t kSpreadThresholdBytes = 1024 * 1024;

// cipher.Apply(in, out, blockCount), split into contiguous pieces handled in
// parallel when threads allows it and the run is long enough. in and out must
// not overlap unless they are the same place.
void ApplySpread(const des::Cipher& cipher, const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount,
                 CipherThreads threads);

}  // namespace tavrel
