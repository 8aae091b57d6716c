#include "lockfile/des_sbox_circuit_table.h"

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

}  // namespace
}  // namespace tavrel::des::circuits
