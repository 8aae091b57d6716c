#pragma once
// DES (FIPS 46-3) over whole 8-byte blocks, each block on its own (electronic
// codebook). Block byte 0 carries the standard's bits 1 to 8, most significant bit
// first; the key likewise. The key is used as given: its parity bits are ignored,
// never checked, and weak keys are accepted.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrel::des {

using Key = std::array<std::uint8_t, 8>;

enum class Direction { Encipher, Decipher };

// The code that does the work: the fastest this processor runs, or a chosen one
// (to test and measure each of them).
enum class Engine {
    Fastest,
    Table,            // block by block through lookup tables; runs everywhere
    BitSlicedAvx512,  // 512 blocks at a time; only where Supports() says so
};

bool Supports(Engine engine);

class Cipher {
public:
    // Apply takes runs of this many blocks at once where the processor allows it
    // (bit-sliced, several times faster); runs best split at multiples of it.
    static constexpr std::size_t kBatchBlocks = 512;

    // An engine this processor does not support gives the table code (callers
    // that must know ask Supports first).
    Cipher(const Key& key, Direction direction, Engine engine = Engine::Fastest);

    // Enciphers or deciphers blockCount blocks of in into out. in and out may be
    // the same place; neither needs any alignment.
    void Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount) const;

private:
    // Two words per round, in the order the rounds use them: the subkey bits of
    // S-boxes 1, 3, 5, 7 and of S-boxes 2, 4, 6, 8, six bits to a byte.
    std::array<std::uint32_t, 32> subkeys_{};
    // The same subkeys whole, 48 bits each, for the batch code.
    std::array<std::uint64_t, 16> roundKeys_{};
    bool bitSliced_ = false;
};

}  // namespace tavrel::des
