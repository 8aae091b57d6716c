#pragma once
// DES over batches of 512 blocks at once, bit-sliced: bit j of all 512 blocks
// sits in one 512-bit register, so that every S-box is a handful of logic
// operations on whole registers instead of 512 table lookups. It needs AVX-512
// (only its foundation set); elsewhere Available() is false and the cipher works
// block by block.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrel::des::bitsliced {

inline constexpr std::size_t kBatchBlocks = 512;

// The 16 subkeys in the order the rounds use them, each 48 bits with the first
// subkey bit as bit 47.
using RoundKeys = std::array<std::uint64_t, 16>;

// Whether this processor and system run the batch code.
bool Available();

// Applies the rounds to batches * kBatchBlocks blocks of in into out (the same
// place or not overlapping; no alignment needed). Only when Available().
void ApplyBatches(const RoundKeys& keys, const std::uint8_t* in, std::uint8_t* out, std::size_t batches);

}  // namespace tavrel::des::bitsliced
