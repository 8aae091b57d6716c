#include "lockfile/des.h"

#include <bit>
#include <cstring>

// How the cipher is laid out for speed.
//
// The two halves of the block are kept as 32-bit words with the standard's bit 1
// as the most significant bit, rotated left by one place throughout the rounds.
// Expansion E gives S-box j (0-based) the half's bits 4j .. 4j+5 (bit 0 being bit
// 32). In the rotated half the chunks of S-boxes 2, 4, 6 and 8 sit whole at bit
// positions 24, 16, 8 and 0; rotated right by four more places, so do those of
// S-boxes 1, 3, 5 and 7. So a round is two XORs with the subkey words and eight
// lookups, one per S-box, in tables that already apply permutation P (and the
// rotation) to the S-box's output. The initial and final permutations are done
// with five swaps of bit groups between the two halves.

namespace tavrel::des {
namespace {

constexpr std::uint8_t kPermutationP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::uint8_t kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t kLeftShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-box j, row r, column c at [j][16 * r + c].
constexpr std::uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,
     0,  15, 7,  4,  14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3,  8,
     4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5,  0,
     15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0,  1,  10, 6,  9,  11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,  9,  3,  2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15,
     13, 8,  11, 5,  6,  15, 0,  3,  4,  7,  2,  12, 1,  10, 14, 9,
     10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,
     3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9,  8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,
     13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8,  6,
     1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,
     6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit n (1-based, the standard's numbering) of a word of width bits.
constexpr std::uint64_t Bit(std::uint64_t word, int width, int n) { return (word >> (width - n)) & 1; }

using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;

// For S-box j and a six-bit input (its first bit the most significant), the
// S-box's four output bits put in their place among the 32, permuted by P and
// rotated left by one place.
constexpr SpTables MakeSpTables() {
    SpTables tables{};
    for (int j = 0; j < 8; ++j) {
        for (int input = 0; input < 64; ++input) {
            int row = ((input >> 4) & 2) | (input & 1);
            int column = (input >> 1) & 0xF;
            std::uint32_t substituted = std::uint32_t{kSBoxes[j][16 * row + column]} << (28 - 4 * j);
            std::uint32_t permuted = 0;
            for (int i = 0; i < 32; ++i) {
                permuted = (permuted << 1) | static_cast<std::uint32_t>(Bit(substituted, 32, kPermutationP[i]));
            }
            tables[j][input] = std::rotl(permuted, 1);
        }
    }
    return tables;
}

constexpr SpTables kSp = MakeSpTables();

inline std::uint32_t LoadBigEndian(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return word;
}

inline void StoreBigEndian(std::uint8_t* p, std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(p, &word, 4);
}

// Exchanges the bits of b selected by mask with the bits of a selected by mask
// shifted left by n.
inline void SwapBits(std::uint32_t& a, std::uint32_t& b, int n, std::uint32_t mask) {
    std::uint32_t t = ((a >> n) ^ b) & mask;
    b ^= t;
    a ^= t << n;
}

// The initial permutation of the block (left, right), leaving both halves rotated
// left by one place.
inline void InitialPermutation(std::uint32_t& left, std::uint32_t& right) {
    SwapBits(left, right, 4, 0x0F0F0F0F);
    SwapBits(left, right, 16, 0x0000FFFF);
    SwapBits(right, left, 2, 0x33333333);
    SwapBits(right, left, 8, 0x00FF00FF);
    SwapBits(left, right, 1, 0x55555555);
    left = std::rotl(left, 1);
    right = std::rotl(right, 1);
}

// The inverse of the above: the same swaps in the opposite order.
inline void FinalPermutation(std::uint32_t& left, std::uint32_t& right) {
    left = std::rotr(left, 1);
    right = std::rotr(right, 1);
    SwapBits(left, right, 1, 0x55555555);
    SwapBits(right, left, 8, 0x00FF00FF);
    SwapBits(right, left, 2, 0x33333333);
    SwapBits(left, right, 16, 0x0000FFFF);
    SwapBits(left, right, 4, 0x0F0F0F0F);
}

// The cipher function f of the (rotated) half under one round's subkey words.
inline std::uint32_t F(std::uint32_t half, std::uint32_t oddBoxesKey, std::uint32_t evenBoxesKey) {
    std::uint32_t u = std::rotr(half, 4) ^ oddBoxesKey;  // S-boxes 1, 3, 5, 7
    std::uint32_t t = half ^ evenBoxesKey;               // S-boxes 2, 4, 6, 8
    return kSp[0][(u >> 24) & 0x3F] ^ kSp[2][(u >> 16) & 0x3F] ^ kSp[4][(u >> 8) & 0x3F] ^ kSp[6][u & 0x3F] ^
           kSp[1][(t >> 24) & 0x3F] ^ kSp[3][(t >> 16) & 0x3F] ^ kSp[5][(t >> 8) & 0x3F] ^ kSp[7][t & 0x3F];
}

// Lanes blocks at once: independent blocks interleaved, so that the lookups of
// one block overlap the waits of another.
template <int Lanes>
inline void ApplyLanes(const std::uint32_t* subkeys, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t left[Lanes];
    std::uint32_t right[Lanes];
#pragma GCC unroll 8
    for (int lane = 0; lane < Lanes; ++lane) {
        left[lane] = LoadBigEndian(in + 8 * lane);
        right[lane] = LoadBigEndian(in + 8 * lane + 4);
        InitialPermutation(left[lane], right[lane]);
    }
    // Two rounds per step, so the halves never need swapping.
#pragma GCC unroll 8
    for (int round = 0; round < 16; round += 2) {
        const std::uint32_t* k = subkeys + 2 * round;
#pragma GCC unroll 8
        for (int lane = 0; lane < Lanes; ++lane) left[lane] ^= F(right[lane], k[0], k[1]);
#pragma GCC unroll 8
        for (int lane = 0; lane < Lanes; ++lane) right[lane] ^= F(left[lane], k[2], k[3]);
    }
    // The output of the last round is R16 L16.
#pragma GCC unroll 8
    for (int lane = 0; lane < Lanes; ++lane) {
        FinalPermutation(right[lane], left[lane]);
        StoreBigEndian(out + 8 * lane, right[lane]);
        StoreBigEndian(out + 8 * lane + 4, left[lane]);
    }
}

constexpr int kLanes = 4;

}  // namespace

Cipher::Cipher(const Key& key, Direction direction) {
    std::uint64_t keyBits = 0;
    for (std::uint8_t byte : key) keyBits = (keyBits << 8) | byte;

    std::uint32_t c = 0;  // 28 bits each
    std::uint32_t d = 0;
    for (int i = 0; i < 28; ++i) c = (c << 1) | static_cast<std::uint32_t>(Bit(keyBits, 64, kPermutedChoice1[i]));
    for (int i = 28; i < 56; ++i) d = (d << 1) | static_cast<std::uint32_t>(Bit(keyBits, 64, kPermutedChoice1[i]));

    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kLeftShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        std::uint64_t cd = (std::uint64_t{c} << 28) | d;
        std::uint32_t chunks[8] = {};
        for (int i = 0; i < 48; ++i) {
            chunks[i / 6] = (chunks[i / 6] << 1) | static_cast<std::uint32_t>(Bit(cd, 56, kPermutedChoice2[i]));
        }
        std::uint32_t odd = (chunks[0] << 24) | (chunks[2] << 16) | (chunks[4] << 8) | chunks[6];
        std::uint32_t even = (chunks[1] << 24) | (chunks[3] << 16) | (chunks[5] << 8) | chunks[7];
        int slot = direction == Direction::Encipher ? round : 15 - round;
        subkeys_[2 * slot] = odd;
        subkeys_[2 * slot + 1] = even;
    }
}

void Cipher::Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount) const {
    std::size_t block = 0;
    for (; block + kLanes <= blockCount; block += kLanes) {
        ApplyLanes<kLanes>(subkeys_.data(), in + 8 * block, out + 8 * block);
    }
    for (; block < blockCount; ++block) ApplyLanes<1>(subkeys_.data(), in + 8 * block, out + 8 * block);
}

}  // namespace tavrel::des
