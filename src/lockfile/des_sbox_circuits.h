#pragma once
// The S-boxes as circuits of three-input logic operations, for the bit-sliced
// cipher: each operation is one VPTERNLOG there (its truth table the
// instruction's immediate), each input a whole register of bits. The circuits
// themselves (des_sbox_circuit_table.h) are found by a search that runs for
// half a minute, too long for every build: src/lockfile/tools/find_sbox_circuits.cpp
// writes them, and des_sbox_circuits_test checks them against the S-boxes.

#include <array>
#include <cstdint>

#include "lockfile/des_tables.h"

namespace tavrel::des::circuits {

// Registers 0 .. 5 hold the S-box's inputs b1 .. b6; operation i writes register
// 6 + i with ternlog(register a, register b, register c, table): bit
// (A * 4 + B * 2 + C) of table is the result for the inputs A, B and C.
struct Operation {
    int a = 0;
    int b = 0;
    int c = 0;
    int table = 0;
};

// An output: register reg, complemented when inverted.
struct Output {
    int reg = 0;
    bool inverted = false;
};

inline constexpr int kInputs = 6;
inline constexpr int kMostOperations = 64;

struct Circuit {
    std::array<Operation, kMostOperations> operations{};
    int count = 0;
    std::array<Output, 4> outputs{};  // the S-box's output bits, the most significant first
};

namespace detail {

// Output bit q (0 the most significant) of S-box s for the inputs b1 .. b6.
constexpr int SBoxBit(int s, int q, const std::array<int, 6>& b) {
    const int row = b[0] * 2 + b[5];
    const int column = b[1] * 8 + b[2] * 4 + b[3] * 2 + b[4];
    return (kSBoxes[s][16 * row + column] >> (3 - q)) & 1;
}

}  // namespace detail

// ternlog's result for the inputs a, b and c (each 0 or 1) under table.
constexpr int Ternary(int table, int a, int b, int c) { return (table >> (a * 4 + b * 2 + c)) & 1; }

}  // namespace tavrel::des::circuits
