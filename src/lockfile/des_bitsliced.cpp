#include "lockfile/des_bitsliced.h"

#include <utility>

#include "lockfile/des_tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define TAVREL_BITSLICED_DES 1
#endif

// How a batch is laid out.
//
// A batch is 64 registers of 512 bits, each loaded with 8 consecutive blocks (as
// little-endian 64-bit lanes). Within every 64-bit lane the 64 registers are then
// transposed as a 64 x 64 bit matrix: afterwards register j holds bit j of every
// lane of every register, that is one bit position of all 512 blocks. The
// permutations IP, E, P and IP^-1 become the choice of register; an S-box of six
// registers becomes, for each of its four output bits, a tree of 3-input logic
// operations (one VPTERNLOG per node) chosen from its truth table at compile time.

namespace tavrel::des::bitsliced {

#if TAVREL_BITSLICED_DES
namespace {

#define TAVREL_AVX512 __attribute__((target("avx512f")))

using Slice = __m512i;

// The register that holds the standard's bit n (1-based) of the blocks: a block
// byte i carries bits 8i+1 .. 8i+8 from its most significant bit down, and sits
// in bits 8i .. 8i+7 of the little-endian lane.
constexpr int LaneBit(int n) { return 8 * ((n - 1) / 8) + 7 - (n - 1) % 8; }

// The truth table, for VPTERNLOG over inputs (b2, b3, b4), of output bit q (0 is
// the most significant) of S-box s when b1, b5 and b6 are fixed to the bits of
// fixed (b1 as its bit 2, b5 as bit 1, b6 as bit 0).
constexpr int SBoxTable(int s, int q, int fixed) {
    const int b1 = (fixed >> 2) & 1;
    const int b5 = (fixed >> 1) & 1;
    const int b6 = fixed & 1;
    int table = 0;
    for (int index = 0; index < 8; ++index) {  // VPTERNLOG's index: A * 4 + B * 2 + C
        const int b2 = (index >> 2) & 1;
        const int b3 = (index >> 1) & 1;
        const int b4 = index & 1;
        const int row = b1 * 2 + b6;
        const int column = b2 * 8 + b3 * 4 + b4 * 2 + b5;
        const int value = kSBoxes[s][16 * row + column];
        table |= ((value >> (3 - q)) & 1) << index;
    }
    return table;
}

template <int S, int Q, int Fixed>
inline constexpr int kSBoxTable = SBoxTable(S, Q, Fixed);

// select ? ifOne : ifZero
constexpr int kChoose = 0xCA;

// Output bit q of S-box s for the inputs b[0..5] (b1..b6).
template <int S, int Q>
TAVREL_AVX512 inline Slice SBoxBit(const Slice* b) {
    // The eight functions of (b2, b3, b4) for the eight values of (b1, b5, b6),
    // then chosen between by b6, b5 and b1 in turn.
#define TAVREL_G(fixed) _mm512_ternarylogic_epi64(b[1], b[2], b[3], (kSBoxTable<S, Q, fixed>))
    const Slice g0 = TAVREL_G(0), g1 = TAVREL_G(1), g2 = TAVREL_G(2), g3 = TAVREL_G(3);
    const Slice g4 = TAVREL_G(4), g5 = TAVREL_G(5), g6 = TAVREL_G(6), g7 = TAVREL_G(7);
#undef TAVREL_G
    const Slice h0 = _mm512_ternarylogic_epi64(b[5], g1, g0, kChoose);  // b1 = 0, b5 = 0
    const Slice h1 = _mm512_ternarylogic_epi64(b[5], g3, g2, kChoose);  // b1 = 0, b5 = 1
    const Slice h2 = _mm512_ternarylogic_epi64(b[5], g5, g4, kChoose);  // b1 = 1, b5 = 0
    const Slice h3 = _mm512_ternarylogic_epi64(b[5], g7, g6, kChoose);  // b1 = 1, b5 = 1
    const Slice k0 = _mm512_ternarylogic_epi64(b[4], h1, h0, kChoose);
    const Slice k1 = _mm512_ternarylogic_epi64(b[4], h3, h2, kChoose);
    return _mm512_ternarylogic_epi64(b[0], k1, k0, kChoose);
}

// Where output bit i of the S-boxes (0-based, S-box 1's first) lands after P.
constexpr std::array<int, 32> MakeInverseP() {
    std::array<int, 32> inverse{};
    for (int i = 0; i < 32; ++i) inverse[kPermutationP[i] - 1] = i;
    return inverse;
}
constexpr std::array<int, 32> kInverseP = MakeInverseP();

// left ^= f(right, subkey), for S-box S.
template <int S>
TAVREL_AVX512 inline void SBoxRound(Slice* left, const Slice* right, std::uint64_t subkey) {
    Slice b[6];
    for (int m = 0; m < 6; ++m) {
        const int bit = 6 * S + m;  // of the 48
        const std::uint64_t keyMask = 0 - ((subkey >> (47 - bit)) & 1);
        b[m] = _mm512_xor_si512(right[kExpansion[bit] - 1], _mm512_set1_epi64(static_cast<long long>(keyMask)));
    }
    left[kInverseP[4 * S + 0]] = _mm512_xor_si512(left[kInverseP[4 * S + 0]], SBoxBit<S, 0>(b));
    left[kInverseP[4 * S + 1]] = _mm512_xor_si512(left[kInverseP[4 * S + 1]], SBoxBit<S, 1>(b));
    left[kInverseP[4 * S + 2]] = _mm512_xor_si512(left[kInverseP[4 * S + 2]], SBoxBit<S, 2>(b));
    left[kInverseP[4 * S + 3]] = _mm512_xor_si512(left[kInverseP[4 * S + 3]], SBoxBit<S, 3>(b));
}

TAVREL_AVX512 inline void Round(Slice* left, const Slice* right, std::uint64_t subkey) {
    SBoxRound<0>(left, right, subkey);
    SBoxRound<1>(left, right, subkey);
    SBoxRound<2>(left, right, subkey);
    SBoxRound<3>(left, right, subkey);
    SBoxRound<4>(left, right, subkey);
    SBoxRound<5>(left, right, subkey);
    SBoxRound<6>(left, right, subkey);
    SBoxRound<7>(left, right, subkey);
}

// Every lane (the zero-masking forms of the shifts avoid a false warning of GCC 12
// about the unmasked ones).
constexpr __mmask8 kAllLanes = 0xFF;

// One stage of the transposition below: exchanges bit S of the row number with
// bit S of the bit position. Mask has the bits whose position lacks bit S.
template <int S>
TAVREL_AVX512 inline void TransposeStage(Slice* rows, std::uint64_t mask) {
    const Slice masks = _mm512_set1_epi64(static_cast<long long>(mask));
    for (int i = 0; i < 64; ++i) {
        if ((i & S) != 0) continue;
        Slice& low = rows[i];
        Slice& high = rows[i + S];
        // t = ((low >> S) ^ high) & mask
        const Slice t = _mm512_ternarylogic_epi64(_mm512_maskz_srli_epi64(kAllLanes, low, S), high, masks, 0x28);
        high = _mm512_xor_si512(high, t);
        low = _mm512_xor_si512(low, _mm512_maskz_slli_epi64(kAllLanes, t, S));
    }
}

// Transposes every 64-bit lane of the 64 registers as a 64 x 64 bit matrix, row
// i being register i. Its own inverse.
TAVREL_AVX512 void Transpose(Slice* rows) {
    TransposeStage<32>(rows, 0x00000000FFFFFFFF);
    TransposeStage<16>(rows, 0x0000FFFF0000FFFF);
    TransposeStage<8>(rows, 0x00FF00FF00FF00FF);
    TransposeStage<4>(rows, 0x0F0F0F0F0F0F0F0F);
    TransposeStage<2>(rows, 0x3333333333333333);
    TransposeStage<1>(rows, 0x5555555555555555);
}

TAVREL_AVX512 void ApplyBatch(const RoundKeys& keys, const std::uint8_t* in, std::uint8_t* out) {
    Slice bits[64];
    for (int i = 0; i < 64; ++i) bits[i] = _mm512_loadu_si512(in + 64 * i);
    Transpose(bits);

    Slice left[32];
    Slice right[32];
    for (int t = 0; t < 32; ++t) {
        left[t] = bits[LaneBit(kInitialPermutation[t])];
        right[t] = bits[LaneBit(kInitialPermutation[32 + t])];
    }
    // Two rounds per step, so the halves never need swapping.
    for (int round = 0; round < 16; round += 2) {
        Round(left, right, keys[round]);
        Round(right, left, keys[round + 1]);
    }
    // The output of the last round is R16 L16; IP^-1 puts its bit t back at the
    // place IP took it from.
    for (int t = 0; t < 32; ++t) {
        bits[LaneBit(kInitialPermutation[t])] = right[t];
        bits[LaneBit(kInitialPermutation[32 + t])] = left[t];
    }
    Transpose(bits);
    for (int i = 0; i < 64; ++i) _mm512_storeu_si512(out + 64 * i, bits[i]);
}

}  // namespace

bool Available() {
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

void ApplyBatches(const RoundKeys& keys, const std::uint8_t* in, std::uint8_t* out, std::size_t batches) {
    for (std::size_t batch = 0; batch < batches; ++batch) {
        ApplyBatch(keys, in + 8 * kBatchBlocks * batch, out + 8 * kBatchBlocks * batch);
    }
}

#else

bool Available() { return false; }
void ApplyBatches(const RoundKeys&, const std::uint8_t*, std::uint8_t*, std::size_t) {}

#endif

}  // namespace tavrel::des::bitsliced
