#include "lockfile/des_sbox_circuits.h"

#include <gtest/gtest.h>

namespace tavrel::des::circuits {
namespace {

// The circuit run one bit at a time must give the S-box's table for all 64 inputs.
TEST(DesSBoxCircuits, GiveTheSBoxesTables) {
    for (int s = 0; s < 8; ++s) {
        const Circuit& circuit = kCircuits[s];
        ASSERT_GT(circuit.count, 0) << "S-box " << s + 1 << " has no circuit";
        for (int input = 0; input < 64; ++input) {
            std::array<int, kInputs + kMostOperations> r{};
            std::array<int, 6> b{};
            for (int i = 0; i < 6; ++i) r[i] = b[i] = (input >> (5 - i)) & 1;
            for (int i = 0; i < circuit.count; ++i) {
                const Operation& op = circuit.operations[i];
                ASSERT_LT(op.a, kInputs + i);  // reads only what is already computed
                ASSERT_LT(op.b, kInputs + i);
                ASSERT_LT(op.c, kInputs + i);
                r[kInputs + i] = Ternary(op.table, r[op.a], r[op.b], r[op.c]);
            }
            for (int q = 0; q < 4; ++q) {
                const int value = r[circuit.outputs[q].reg] ^ static_cast<int>(circuit.outputs[q].inverted);
                ASSERT_EQ(value, detail::SBoxBit(s, q, b)) << "S-box " << s + 1 << " input " << input << " bit " << q;
            }
        }
    }
}

// Each S-box's plan is the shortest of all 120 ways to build its circuit.
TEST(DesSBoxCircuits, PlansAreTheShortest) {
    constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int s = 0; s < 8; ++s) {
        int shortest = kMostOperations + 1;
        for (int mask = 0; mask < 64; ++mask) {
            if (__builtin_popcount(static_cast<unsigned>(mask)) != 3) continue;
            std::array<int, 3> leaves{};
            std::array<int, 3> selects{};
            int nLeaves = 0;
            int nSelects = 0;
            for (int i = 0; i < 6; ++i) ((mask >> i) & 1 ? leaves[nLeaves++] : selects[nSelects++]) = i;
            for (const auto& order : kOrders) {
                const Circuit circuit = Build(s, Plan{leaves, {selects[order[0]], selects[order[1]], selects[order[2]]}});
                if (circuit.count > 0) shortest = std::min(shortest, circuit.count);
            }
        }
        EXPECT_EQ(kCircuits[s].count, shortest) << "S-box " << s + 1;
    }
}

}  // namespace
}  // namespace tavrel::des::circuits
