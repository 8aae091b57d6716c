#include "lockfile/des_bitsliced.h"

#include <bit>
#include <utility>

#include "lockfile/des_sbox_circuit_table.h"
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
// registers becomes a circuit of three-input logic operations, one VPTERNLOG each
// (des_sbox_circuit_table.h).

namespace tavrel::des::bitsliced {

#if TAVREL_BITSLICED_DES
namespace {

#define TAVREL_AVX512 __attribute__((target("avx512f")))
// The steps of a round: inlined whole, so the registers stay registers.
#define TAVREL_AVX512_STEP __attribute__((target("avx512f"), always_inline)) inline

using Slice = __m512i;

// The register that holds the standard's bit n (1-based) of the blocks: a block
// byte i carries bits 8i+1 .. 8i+8 from its most significant bit down, and sits
// in bits 8i .. 8i+7 of the little-endian lane.
constexpr int LaneBit(int n) { return 8 * ((n - 1) / 8) + 7 - (n - 1) % 8; }

// Operation I of S-box S's circuit, and the tables of its operations and
// outputs as constants (the instruction takes its table only as an immediate).
template <int S, std::size_t I>
inline constexpr circuits::Operation kOperation = circuits::kCircuits[S].operations[I];
template <int S, std::size_t I>
inline constexpr int kTable = kOperation<S, I>.table;
template <int S, std::size_t Q>
inline constexpr circuits::Output kOutput = circuits::kCircuits[S].outputs[Q];
template <int S, std::size_t Q>
inline constexpr int kMergeTable = kOutput<S, Q>.inverted ? 0xC3 : 0x3C;  // ~(A ^ B) or A ^ B

// ternlog(a, b, c) under Table (in a function of its own, as the intrinsic may be
// a macro that template arguments would confuse).
template <int Table>
TAVREL_AVX512_STEP Slice Ternary(Slice a, Slice b, Slice c) {
    return _mm512_ternarylogic_epi64(a, b, c, Table);
}

// Runs S-box S's circuit over the registers r, whose first six hold its inputs.
template <int S, std::size_t... I>
TAVREL_AVX512_STEP void RunCircuit(Slice* r, std::index_sequence<I...>) {
    ((r[circuits::kInputs + I] =
          Ternary<kTable<S, I>>(r[kOperation<S, I>.a], r[kOperation<S, I>.b], r[kOperation<S, I>.c])),
     ...);
}

// Where output bit i of the S-boxes (0-based, S-box 1's first) lands after P.
constexpr std::array<int, 32> MakeInverseP() {
    std::array<int, 32> inverse{};
    for (int i = 0; i < 32; ++i) inverse[kPermutationP[i] - 1] = i;
    return inverse;
}
constexpr std::array<int, 32> kInverseP = MakeInverseP();

// A round's 48 subkey bits, each spread over a whole 64-bit word (all ones or all
// zeros), so that the rounds take them as broadcast memory operands.
using KeyMasks = std::array<std::array<std::uint64_t, 48>, 16>;

// left ^= S-box S's outputs in r, put in their places by P; ^= ~output where the
// circuit gives the complement.
template <int S, std::size_t... Q>
TAVREL_AVX512_STEP void MergeOutputs(Slice* left, const Slice* r, std::index_sequence<Q...>) {
    ((left[kInverseP[4 * S + Q]] =
          Ternary<kMergeTable<S, Q>>(left[kInverseP[4 * S + Q]], r[kOutput<S, Q>.reg], r[kOutput<S, Q>.reg])),
     ...);
}

// left ^= f(right, subkey), for S-box S.
template <int S>
TAVREL_AVX512_STEP void SBoxRound(Slice* left, const Slice* right, const std::uint64_t* keyMasks) {
    constexpr int kOperations = circuits::kCircuits[S].count;
    static_assert(kOperations > 0, "every S-box has a circuit");
    Slice r[circuits::kInputs + kOperations];
    for (int m = 0; m < 6; ++m) {
        const int bit = 6 * S + m;  // of the 48
        r[m] = _mm512_xor_epi64(right[kExpansion[bit] - 1], _mm512_set1_epi64(static_cast<long long>(keyMasks[bit])));
    }
    RunCircuit<S>(r, std::make_index_sequence<kOperations>{});
    MergeOutputs<S>(left, r, std::make_index_sequence<4>{});
}

TAVREL_AVX512_STEP void Round(Slice* left, const Slice* right, const std::uint64_t* subkey) {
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

// The transposition of every 64-bit lane of 64 registers as a 64 x 64 bit
// matrix (row i being register i) is six stages, each exchanging one bit of the
// row number with the same bit of the bit position. The stages touch different
// bits, so they may run in any order: those of bits 0 to 2 pair rows within a
// group of eight consecutive rows, those of bits 3 to 5 rows eight apart. So the
// transposition is two passes over eight rows at a time, each pass in registers,
// reading and writing memory once instead of once a stage.

// Exchanges the bits of high selected by the mask of stage S with the bits of
// low S places above them.
template <int S>
TAVREL_AVX512_STEP void SwapBitGroups(Slice& low, Slice& high) {
    constexpr std::uint64_t kMasks[6] = {0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F,
                                         0x00FF00FF00FF00FF, 0x0000FFFF0000FFFF, 0x00000000FFFFFFFF};
    constexpr std::uint64_t kMask = kMasks[std::countr_zero(static_cast<unsigned>(S))];
    const Slice mask = _mm512_set1_epi64(static_cast<long long>(kMask));
    // The mask's complement is the mask shifted up S places, so each new row is a
    // bitwise choice: high takes low's bits from above where the mask is set, and
    // low takes high's from below where it is clear. The shifted copy goes first,
    // where the instruction writes, as it is not needed again.
    const Slice fromLow = _mm512_maskz_srli_epi64(kAllLanes, low, S);
    const Slice fromHigh = _mm512_maskz_slli_epi64(kAllLanes, high, S);
    high = _mm512_ternarylogic_epi64(fromLow, high, mask, 0xE4);  // mask ? fromLow : high
    low = _mm512_ternarylogic_epi64(fromHigh, low, mask, 0xD8);   // mask ? low : fromHigh
}

// Stage S over eight rows, pairing r[m] with r[m + Step].
template <int S, int Step>
TAVREL_AVX512_STEP void Stage(Slice* r) {
#pragma GCC unroll 8
    for (int m = 0; m < 8; ++m) {
        if ((m & Step) == 0) SwapBitGroups<S>(r[m], r[m + Step]);
    }
}

// The stages of bits 0 to 2, over eight consecutive rows.
TAVREL_AVX512_STEP void NearStages(Slice* r) {
    Stage<1, 1>(r);
    Stage<2, 2>(r);
    Stage<4, 4>(r);
}

// The stages of bits 3 to 5, over eight rows eight apart.
TAVREL_AVX512_STEP void FarStages(Slice* r) {
    Stage<8, 1>(r);
    Stage<16, 2>(r);
    Stage<32, 4>(r);
}

// Where the register of the standard's bit position goes after the transposition:
// the half (0 left, 1 right) and the place in it that IP gives it.
struct Place {
    int half;
    int t;
};
constexpr std::array<Place, 64> MakePlaces() {
    std::array<Place, 64> places{};
    for (int t = 0; t < 32; ++t) {
        places[LaneBit(kInitialPermutation[t])] = Place{0, t};
        places[LaneBit(kInitialPermutation[32 + t])] = Place{1, t};
    }
    return places;
}
constexpr std::array<Place, 64> kPlaces = MakePlaces();

TAVREL_AVX512 void ApplyBatch(const KeyMasks& keys, const std::uint8_t* in, std::uint8_t* out) {
    Slice bits[64];
#pragma GCC unroll 8
    for (int group = 0; group < 8; ++group) {
        Slice r[8];
        for (int m = 0; m < 8; ++m) r[m] = _mm512_loadu_si512(in + 64 * (8 * group + m));
        NearStages(r);
        for (int m = 0; m < 8; ++m) bits[8 * group + m] = r[m];
    }
    // Register i now needs only the far stages to hold bit position i of every
    // block; they put it straight into its half.
    Slice halves[2][32];
#pragma GCC unroll 8
    for (int first = 0; first < 8; ++first) {
        Slice r[8];
        for (int m = 0; m < 8; ++m) r[m] = bits[first + 8 * m];
        FarStages(r);
        for (int m = 0; m < 8; ++m) halves[kPlaces[first + 8 * m].half][kPlaces[first + 8 * m].t] = r[m];
    }
    Slice* left = halves[0];
    Slice* right = halves[1];
    // Two rounds per step, so the halves never need swapping.
    for (int round = 0; round < 16; round += 2) {
        Round(left, right, keys[round].data());
        Round(right, left, keys[round + 1].data());
    }
    // The output of the last round is R16 L16: IP^-1 puts its bit t back at the
    // place IP took it from, so the halves go back to the places they came from,
    // exchanged. The same two passes transpose back.
#pragma GCC unroll 8
    for (int first = 0; first < 8; ++first) {
        Slice r[8];
        for (int m = 0; m < 8; ++m) r[m] = halves[1 - kPlaces[first + 8 * m].half][kPlaces[first + 8 * m].t];
        FarStages(r);
        for (int m = 0; m < 8; ++m) bits[first + 8 * m] = r[m];
    }
#pragma GCC unroll 8
    for (int group = 0; group < 8; ++group) {
        Slice r[8];
        for (int m = 0; m < 8; ++m) r[m] = bits[8 * group + m];
        NearStages(r);
        for (int m = 0; m < 8; ++m) _mm512_storeu_si512(out + 64 * (8 * group + m), r[m]);
    }
}

}  // namespace

bool Available() {
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

void ApplyBatches(const RoundKeys& roundKeys, const std::uint8_t* in, std::uint8_t* out, std::size_t batches) {
    KeyMasks keys;
    for (int round = 0; round < 16; ++round) {
        for (int bit = 0; bit < 48; ++bit) keys[round][bit] = 0 - ((roundKeys[round] >> (47 - bit)) & 1);
    }
    for (std::size_t batch = 0; batch < batches; ++batch) {
        ApplyBatch(keys, in + 8 * kBatchBlocks * batch, out + 8 * kBatchBlocks * batch);
    }
}

#else

bool Available() { return false; }
void ApplyBatches(const RoundKeys&, const std::uint8_t*, std::uint8_t*, std::size_t) {}

#endif

}  // namespace tavrel::des::bitsliced
