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

// Runs of fewer bytes than this stay on the calling thread: below it, waking the
// pool's threads costs about as much as they save (measured with
// bench/lockfile_bench's BM_LockSmall and BM_UnlockSmall on 8 cores: 32 KiB gain
// nothing, 48 KiB a quarter, 64 KiB half, 200 KiB about two thirds).
inline constexpr std::size_t kSpreadThresholdBytes = 48 * 1024;

// cipher.Apply(in, out, blockCount), split into contiguous pieces handled in
// parallel when threads allows it and the run is long enough. in and out must
// not overlap unless they are the same place.
void ApplySpread(const des::Cipher& cipher, const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount,
                 CipherThreads threads);

}  // namespace tavrel
