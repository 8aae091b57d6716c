#pragma once
// The eight S-boxes as circuits of three-input logic operations, for the
// bit-sliced cipher: each operation is one VPTERNLOG there (its truth table the
// instruction's immediate), each input a whole register of bits.
//
// A circuit is built at compile time from the S-box's table. Every output bit is
// a tree of two-way choices: three of the six inputs select, level by level,
// among functions of the other three, and each of those is one operation. What
// the four output bits have in common is computed once: the same function of the
// same three inputs, or its complement (the choice above takes the complement for
// free), and a choice between two equal branches is no choice. Which three inputs
// go to the leaves and in which order the others select changes how much is
// shared; each S-box is built in the shortest of the 120 ways (kPlans).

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

// A value in the circuit being built: a register, maybe complemented, or a constant.
struct Value {
    bool constant = false;
    int bit = 0;  // of a constant
    int reg = 0;
    bool inverted = false;

    constexpr bool operator==(const Value&) const = default;
};

struct Builder {
    int s;
    std::array<int, 3> leafInputs;     // the inputs of the leaves' functions
    std::array<int, 3> selectInputs;   // the choosing inputs, innermost first
    Circuit circuit{};
    bool full = false;

    constexpr int Add(Operation operation) {
        for (int i = 0; i < circuit.count; ++i) {
            const Operation& known = circuit.operations[i];
            if (known.a == operation.a && known.b == operation.b && known.c == operation.c &&
                known.table == operation.table) {
                return kInputs + i;
            }
        }
        if (circuit.count == kMostOperations) {
            full = true;
            return 0;
        }
        circuit.operations[circuit.count] = operation;
        return kInputs + circuit.count++;
    }

    // The function of the leaf inputs with the choosing inputs fixed to fixed[].
    constexpr Value Leaf(int q, const std::array<int, 6>& fixed) {
        int table = 0;
        for (int index = 0; index < 8; ++index) {
            std::array<int, 6> b = fixed;
            b[leafInputs[0]] = (index >> 2) & 1;
            b[leafInputs[1]] = (index >> 1) & 1;
            b[leafInputs[2]] = index & 1;
            table |= SBoxBit(s, q, b) << index;
        }
        if (table == 0 || table == 0xFF) return Value{true, table & 1, 0, false};
        // A function and its complement share one operation.
        const bool inverted = (table & 1) != 0;
        const int stored = inverted ? table ^ 0xFF : table;
        return Value{false, 0, Add(Operation{leafInputs[0], leafInputs[1], leafInputs[2], stored}), inverted};
    }

    // The choice by selectInputs[level] between the branches for its 0 and its 1.
    constexpr Value Node(int q, int level, std::array<int, 6> fixed) {
        if (level < 0) return Leaf(q, fixed);
        const int select = selectInputs[level];
        fixed[select] = 0;
        const Value ifZero = Node(q, level - 1, fixed);
        fixed[select] = 1;
        const Value ifOne = Node(q, level - 1, fixed);
        if (ifZero == ifOne) return ifZero;
        // The operation is ternlog(ifOne, ifZero, select): the instruction writes
        // over its first operand, and a branch most often has no other use after
        // this choice, where the choosing input is used again and again (first, it
        // would cost a copy every time). A constant branch needs no register: any
        // operand will do, the table ignores it.
        auto operand = [&](const Value& v) { return v.constant ? select : v.reg; };
        auto branch = [](const Value& v, int bit) { return v.constant ? v.bit : bit ^ static_cast<int>(v.inverted); };
        int table = 0;
        for (int index = 0; index < 8; ++index) {
            const int one = (index >> 2) & 1;
            const int zero = (index >> 1) & 1;
            const int chosen = index & 1;
            table |= (chosen != 0 ? branch(ifOne, one) : branch(ifZero, zero)) << index;
        }
        return Value{false, 0, Add(Operation{operand(ifOne), operand(ifZero), select, table}), false};
    }

    constexpr void Build() {
        for (int q = 0; q < 4; ++q) {
            const Value v = Node(q, 2, std::array<int, 6>{});
            circuit.outputs[q] = Output{v.reg, v.inverted};  // never constant: every S-box output varies
        }
    }
};

}  // namespace detail

// How S-box s's circuit is built: the inputs of the leaves' functions and the
// choosing inputs, innermost first (0 is b1). Each plan gives the shortest of the
// 120 circuits, found once by building them all (des_sbox_circuits_test checks
// this); the compiler would take minutes to repeat that search on every build.
struct Plan {
    std::array<int, 3> leaves;
    std::array<int, 3> selects;
};
inline constexpr std::array<Plan, 8> kPlans = {{
    {{{1, 2, 4}}, {{0, 3, 5}}},  // S-box 1, 46 operations
    {{{1, 2, 3}}, {{0, 4, 5}}},  // S-box 2, 46 operations
    {{{1, 4, 5}}, {{0, 2, 3}}},  // S-box 3, 46 operations
    {{{1, 2, 4}}, {{0, 3, 5}}},  // S-box 4, 34 operations
    {{{0, 1, 4}}, {{2, 3, 5}}},  // S-box 5, 50 operations
    {{{0, 1, 5}}, {{3, 2, 4}}},  // S-box 6, 45 operations
    {{{1, 2, 3}}, {{4, 0, 5}}},  // S-box 7, 45 operations
    {{{1, 2, 3}}, {{0, 4, 5}}},  // S-box 8, 43 operations
}};

// The circuit of S-box s (0-based) as plan builds it.
constexpr Circuit Build(int s, const Plan& plan) {
    detail::Builder builder{s, plan.leaves, plan.selects};
    builder.Build();
    return builder.full ? Circuit{} : builder.circuit;
}

inline constexpr std::array<Circuit, 8> kCircuits = {
    Build(0, kPlans[0]), Build(1, kPlans[1]), Build(2, kPlans[2]), Build(3, kPlans[3]),
    Build(4, kPlans[4]), Build(5, kPlans[5]), Build(6, kPlans[6]), Build(7, kPlans[7])};

// ternlog's result for the inputs a, b and c (each 0 or 1) under table.
constexpr int Ternary(int table, int a, int b, int c) { return (table >> (a * 4 + b * 2 + c)) & 1; }

}  // namespace tavrel::des::circuits
