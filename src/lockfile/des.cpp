#include "lockfile/des.h"

#include <bit>
#include <cstring>

#include "lockfile/des_bitsliced.h"
#include "lockfile/des_tables.h"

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
//
// Where the processor has AVX-512, runs go to the bit-sliced code 512 blocks at a
// time (des_bitsliced.h), and so does the rest of a run unless it is short; short
// runs and every run elsewhere go 4 blocks at a time through the tables here.

namespace tavrel::des {

static_assert(Cipher::kBatchBlocks == bitsliced::kBatchBlocks);

namespace {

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

// The bit-sliced code takes 512 blocks in about the time the table code takes
// some 25 (bench/lockfile_bench, BM_Cipher: 3.7 to 4.3 GB/s against 0.16 to 0.24);
// from 64 blocks on, the padded batch is clearly the cheaper.
constexpr std::size_t kPaddedBatchFrom = 64;

}  // namespace

bool Supports(Engine engine) { return engine != Engine::BitSlicedAvx512 || bitsliced::Available(); }

Cipher::Cipher(const Key& key, Direction direction, Engine engine)
    : bitSliced_(engine != Engine::Table && bitsliced::Available()) {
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
        std::uint64_t whole = 0;
        for (std::uint32_t chunk : chunks) whole = (whole << 6) | chunk;
        roundKeys_[slot] = whole;
    }
}

void Cipher::Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount) const {
    std::size_t block = 0;
    if (bitSliced_) {
        const std::size_t batches = blockCount / bitsliced::kBatchBlocks;
        if (batches > 0) bitsliced::ApplyBatches(roundKeys_, in, out, batches);
        block = batches * bitsliced::kBatchBlocks;
        // A long enough rest goes through one more batch, filled up with zeros:
        // enciphering the whole batch costs less than the rest one by one.
        if (blockCount - block >= kPaddedBatchFrom) {
            const std::size_t rest = 8 * (blockCount - block);
            alignas(64) std::uint8_t batch[8 * bitsliced::kBatchBlocks] = {};
            std::memcpy(batch, in + 8 * block, rest);
            bitsliced::ApplyBatches(roundKeys_, batch, batch, 1);
            std::memcpy(out + 8 * block, batch, rest);
            block = blockCount;
        }
    }
    for (; block + kLanes <= blockCount; block += kLanes) {
        ApplyLanes<kLanes>(subkeys_.data(), in + 8 * block, out + 8 * block);
    }
    for (; block < blockCount; ++block) ApplyLanes<1>(subkeys_.data(), in + 8 * block, out + 8 * block);
}

}  // namespace tavrel::des
