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

class Cipher {
public:
    // Apply takes runs of this many blocks at once where the processor allows it
    // (bit-sliced, several times faster); runs best split at multiples of it.
    static constexpr std::size_t kBatchBlocks = 512;

    Cipher(const Key& key, Direction direction);

    // Enciphers or deciphers blockCount blocks of in into out. in and out may be
    // the same place; neither needs any alignment.
    void Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount) const;

private:
    // Two words per round, in the order the rounds use them: the subkey bits of
    // S-boxes 1, 3, 5, 7 and of S-boxes 2, 4, 6, 8, six bits to a byte.
    std::array<std::uint32_t, 32> subkeys_{};
    // The same subkeys whole, 48 bits each, for the batch code.
    std::array<std::uint64_t, 16> roundKeys_{};
};

}  // namespace tavrel::des
