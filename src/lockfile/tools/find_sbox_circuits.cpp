// Finds short circuits of three-input logic operations (one VPTERNLOG each) for
// the eight DES S-boxes and prints them as the header des_sbox_circuit_table.h:
//
//   cmake --build <build> --target find_sbox_circuits
//   <build>/find_sbox_circuits > src/lockfile/des_sbox_circuit_table.h
//
// Every value is a truth table over the S-box's 64 inputs (bit i: the value for
// the input whose b1 .. b6 are the bits of i, b1 the most significant). An output
// bit is found by a search that builds on everything the circuit already has:
//
// - a value the circuit has (or its complement, which a user's table absorbs)
//   costs nothing;
// - a function of three values it has costs one operation;
// - else f = ternlog(x, y, u) for two values x and y it has and a new u, which
//   only has to match f where x and y leave f undecided (each of those four
//   classes may take f or its complement): one operation plus u;
// - or f = choice by a value s between two new branches, each of which only has
//   to match f where s is 0 or 1: one operation plus the branches.
//
// Bits a branch need not match are free, which the next search exploits. Branch
// and bound keeps the shortest; the four outputs are found in each of their 24
// orders, and the shortest circuit of an S-box is printed. The search is exact
// only within these forms. It takes about half a minute; the circuits are checked
// against the S-boxes' tables here and by des_sbox_circuits_test.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

#include "lockfile/des_sbox_circuits.h"

namespace {

using Bits = std::uint64_t;  // a value's truth table
using tavrel::des::circuits::kInputs;
using tavrel::des::circuits::Operation;

// Input i (0 for b1) as a truth table.
Bits InputBits(int i) {
    Bits input = 0;
    for (int x = 0; x < 64; ++x) input |= Bits((x >> (kInputs - 1 - i)) & 1) << x;
    return input;
}

// Output bit q (0 the most significant) of S-box s, as a truth table.
Bits SBoxOutput(int s, int q) {
    Bits bits = 0;
    for (int x = 0; x < 64; ++x) {
        std::array<int, kInputs> b{};
        for (int i = 0; i < kInputs; ++i) b[i] = (x >> (kInputs - 1 - i)) & 1;
        bits |= Bits(tavrel::des::circuits::detail::SBoxBit(s, q, b)) << x;
    }
    return bits;
}

Bits Evaluate(int table, Bits a, Bits b, Bits c) {
    Bits result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((table >> i) & 1) result |= ((i & 4) ? a : ~a) & ((i & 2) ? b : ~b) & ((i & 1) ? c : ~c);
    }
    return result;
}

// A value that matches a wanted function where it must: the operations that make
// it (new to the circuit), the value and whether it is the complement.
struct Found {
    bool found = false;
    int cost = 1 << 20;
    std::vector<Operation> added;
    int value = 0;
    bool inverted = false;
};

class Search {
public:
    Search() {
        for (int i = 0; i < kInputs; ++i) values_.push_back(InputBits(i));
    }

    const std::vector<Operation>& operations() const { return operations_; }

    // Finds want where care is set, within limit new operations, and adds it.
    Found FindAndAdd(Bits want, int limit) {
        Found found = Find(want, ~Bits{0}, limit);
        if (found.found) {
            for (const Operation& op : found.added) Add(op);
        }
        return found;
    }

private:
    std::vector<Bits> values_;
    std::vector<Operation> operations_;

    int ValueCount() const { return static_cast<int>(values_.size()); }
    void Add(const Operation& op) {
        operations_.push_back(op);
        values_.push_back(Evaluate(op.table, values_[op.a], values_[op.b], values_[op.c]));
    }
    void RollBack(std::size_t operations) {
        while (operations_.size() > operations) {
            operations_.pop_back();
            values_.pop_back();
        }
    }
    Found Made(std::size_t since, int cost) const {
        Found found;
        found.found = true;
        found.cost = cost;
        found.added.assign(operations_.begin() + static_cast<std::ptrdiff_t>(since), operations_.end());
        found.value = ValueCount() - 1;
        return found;
    }

    // The table of ternlog(x, y, z) that gives want where care is set, or -1.
    static int TableOf(Bits x, Bits y, Bits z, Bits want, Bits care) {
        int table = 0;
        for (int i = 0; i < 8; ++i) {
            const Bits part = ((i & 4) ? x : ~x) & ((i & 2) ? y : ~y) & ((i & 1) ? z : ~z) & care;
            const Bits on = want & part;
            if (on == part) {
                if (part != 0) table |= 1 << i;
            } else if (on != 0) {
                return -1;
            }
        }
        return table;
    }

    Found Existing(Bits want, Bits care) const {
        Found found;
        for (int i = 0; i < ValueCount(); ++i) {
            const bool same = ((values_[i] ^ want) & care) == 0;
            if (same || ((~values_[i] ^ want) & care) == 0) {
                found.found = true;
                found.cost = 0;
                found.value = i;
                found.inverted = !same;
                return found;
            }
        }
        return found;
    }

    Found OneOperation(Bits want, Bits care) {
        const int n = ValueCount();
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n; ++b) {
                for (int c = b + 1; c < n; ++c) {
                    const int table = TableOf(values_[a], values_[b], values_[c], want, care);
                    if (table < 0) continue;
                    const std::size_t since = operations_.size();
                    Add(Operation{a, b, c, table});
                    Found found = Made(since, 1);
                    RollBack(since);
                    return found;
                }
            }
        }
        return {};
    }

    Found Find(Bits want, Bits care, int limit) {
        if (limit < 0) return {};
        if (Found found = Existing(want, care); found.found) return found;
        if (limit < 1) return {};
        if (Found found = OneOperation(want, care); found.found) return found;
        Found best;
        ThroughNewInput(want, care, limit, best);
        ThroughChoice(want, care, limit, best);
        return best;
    }

    // want = ternlog(x, y, u) for values x and y the circuit has and a new u.
    void ThroughNewInput(Bits want, Bits care, int limit, Found& best) {
        const int n = ValueCount();
        const std::size_t since = operations_.size();
        for (int x = 0; x < n; ++x) {
            for (int y = x + 1; y < n; ++y) {
                // The four classes of x and y: where want is 0, 1 or undecided.
                Bits part[4];
                int kind[4];  // 0 or 1: want's constant value there; 2: undecided
                int undecided[4];
                int undecidedCount = 0;
                Bits uCare = 0;
                for (int c = 0; c < 4; ++c) {
                    part[c] = ((c & 2) ? values_[x] : ~values_[x]) & ((c & 1) ? values_[y] : ~values_[y]) & care;
                    const Bits on = want & part[c];
                    kind[c] = on == 0 ? 0 : on == part[c] ? 1 : 2;
                    if (kind[c] == 2) {
                        undecided[undecidedCount++] = c;
                        uCare |= part[c];
                    }
                }
                // Only where u is left at most three quarters of the work. Seven
                // eighths finds 218 operations in all instead of 223, in three
                // times the search, and the cipher measured no faster for them.
                if (undecidedCount == 0 || 4 * std::popcount(uCare) > 3 * std::popcount(care)) continue;
                // Which classes u gives complemented; complementing all is free.
                for (int flips = 0; flips < (1 << (undecidedCount - 1)); ++flips) {
                    const int budget = std::min(limit, best.cost - 1) - 1;
                    if (budget < 0) return;
                    int flipped[4] = {0, 0, 0, 0};
                    Bits uWant = 0;
                    for (int j = 0; j < undecidedCount; ++j) {
                        const int c = undecided[j];
                        flipped[c] = (flips >> j) & 1;
                        uWant |= (flipped[c] ? ~want : want) & part[c];
                    }
                    const Found u = Find(uWant, uCare, budget);
                    if (!u.found) continue;
                    for (const Operation& op : u.added) Add(op);
                    int table = 0;
                    for (int i = 0; i < 8; ++i) {
                        const int c = i >> 1;
                        const int uBit = (i & 1) ^ static_cast<int>(u.inverted);
                        table |= (kind[c] == 2 ? uBit ^ flipped[c] : kind[c]) << i;
                    }
                    Add(Operation{x, y, u.value, table});
                    Found found = Made(since, u.cost + 1);
                    RollBack(since);
                    if (found.cost < best.cost) best = std::move(found);
                }
            }
        }
    }

    // want = (s ? one : zero) for a value s the circuit has and two new branches.
    void ThroughChoice(Bits want, Bits care, int limit, Found& best) {
        const std::size_t since = operations_.size();
        for (int s = 0; s < ValueCount(); ++s) {
            const Bits select = values_[s];
            if ((care & select) == 0 || (care & ~select) == 0) continue;
            for (int oneFirst = 0; oneFirst < 2; ++oneFirst) {
                const Bits firstCare = oneFirst ? care & select : care & ~select;
                const Bits secondCare = oneFirst ? care & ~select : care & select;
                const Found first = Find(want, firstCare, std::min(limit, best.cost - 1) - 2);
                if (!first.found) continue;
                for (const Operation& op : first.added) Add(op);
                const Found second = Find(want, secondCare, std::min(limit, best.cost - 1) - 1 - first.cost);
                if (second.found) {
                    for (const Operation& op : second.added) Add(op);
                    const Found& one = oneFirst ? first : second;
                    const Found& zero = oneFirst ? second : first;
                    int table = 0;  // ternlog(one, zero, s)
                    for (int i = 0; i < 8; ++i) {
                        const int bit = (i & 1) ? ((i >> 2) & 1) ^ static_cast<int>(one.inverted)
                                                : ((i >> 1) & 1) ^ static_cast<int>(zero.inverted);
                        table |= bit << i;
                    }
                    Add(Operation{one.value, zero.value, s, table});
                    Found found = Made(since, first.cost + second.cost + 1);
                    if (found.cost < best.cost) best = std::move(found);
                }
                RollBack(since);
            }
        }
    }
};

struct Circuit {
    std::vector<Operation> operations;
    std::array<int, 4> outputs{};
    std::array<bool, 4> inverted{};
};

Circuit ShortestCircuit(int s) {
    Circuit best;
    std::size_t bestCount = SIZE_MAX;
    std::array<int, 4> order = {0, 1, 2, 3};
    do {
        Search search;
        Circuit circuit;
        bool complete = true;
        for (int q : order) {
            // Room for this output: the operations that would still make a
            // shorter circuit, and never more than 30, which keeps the search
            // short (no output needs nearly as many).
            const std::size_t used = search.operations().size();
            const int room = static_cast<int>(std::min<std::size_t>(bestCount - 1 - std::min(used, bestCount - 1), 30));
            const Found found = search.FindAndAdd(SBoxOutput(s, q), room);
            if (!found.found) {
                complete = false;
                break;
            }
            circuit.outputs[q] = found.value;
            circuit.inverted[q] = found.inverted;
        }
        if (complete && search.operations().size() < bestCount) {
            circuit.operations = search.operations();
            bestCount = circuit.operations.size();
            best = circuit;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

// The instruction writes over its first operand: where an operand is not read
// again, it goes first, so that the compiler need not copy the other.
void PutDyingOperandsFirst(Circuit& circuit) {
    const int count = static_cast<int>(circuit.operations.size());
    std::vector<int> lastUse(kInputs + count, -1);
    for (int i = 0; i < count; ++i) {
        const Operation& op = circuit.operations[i];
        for (int v : {op.a, op.b, op.c}) lastUse[v] = i;
    }
    for (int q = 0; q < 4; ++q) lastUse[circuit.outputs[q]] = count;  // read by the round
    for (int i = 0; i < count; ++i) {
        Operation& op = circuit.operations[i];
        int operands[3] = {op.a, op.b, op.c};
        int first = 0;
        while (first < 3 && (operands[first] < kInputs || lastUse[operands[first]] != i)) ++first;
        if (first == 0 || first == 3) continue;
        // Exchange operands 0 and first, and the table's bits to match.
        const int shift[3] = {2, 1, 0};
        int table = 0;
        for (int index = 0; index < 8; ++index) {
            int bits[3] = {(index >> 2) & 1, (index >> 1) & 1, index & 1};
            std::swap(bits[0], bits[first]);
            const int original = (bits[0] << shift[0]) | (bits[1] << shift[1]) | (bits[2] << shift[2]);
            table |= ((op.table >> original) & 1) << index;
        }
        std::swap(operands[0], operands[first]);
        op = Operation{operands[0], operands[1], operands[2], table};
    }
}

bool GivesTheSBox(const Circuit& circuit, int s) {
    std::vector<Bits> values;
    for (int i = 0; i < kInputs; ++i) values.push_back(InputBits(i));
    for (const Operation& op : circuit.operations) {
        values.push_back(Evaluate(op.table, values[op.a], values[op.b], values[op.c]));
    }
    for (int q = 0; q < 4; ++q) {
        const Bits value = values[circuit.outputs[q]] ^ (circuit.inverted[q] ? ~Bits{0} : 0);
        if (value != SBoxOutput(s, q)) return false;
    }
    return true;
}

}  // namespace

int main() {
    std::printf(
        "#pragma once\n"
        "// Generated by src/lockfile/tools/find_sbox_circuits.cpp; do not edit.\n"
        "// The S-boxes' circuits, in the form des_sbox_circuits.h describes.\n\n"
        "#include \"lockfile/des_sbox_circuits.h\"\n\n"
        "namespace tavrel::des::circuits {\n\n"
        "inline constexpr std::array<Circuit, 8> kCircuits = {{\n");
    int total = 0;
    for (int s = 0; s < 8; ++s) {
        Circuit circuit = ShortestCircuit(s);
        PutDyingOperandsFirst(circuit);
        if (circuit.operations.empty() || !GivesTheSBox(circuit, s)) {
            std::fprintf(stderr, "find_sbox_circuits: no circuit for S-box %d\n", s + 1);
            return 1;
        }
        total += static_cast<int>(circuit.operations.size());
        std::fprintf(stderr, "S-box %d: %zu operations\n", s + 1, circuit.operations.size());
        std::printf("    // S-box %d, %zu operations\n    {{{\n", s + 1, circuit.operations.size());
        for (const Operation& op : circuit.operations) {
            std::printf("         {%d, %d, %d, 0x%02X},\n", op.a, op.b, op.c, op.table);
        }
        std::printf("     }},\n     %zu,\n     {{", circuit.operations.size());
        for (int q = 0; q < 4; ++q) {
            std::printf("{%d, %s}%s", circuit.outputs[q], circuit.inverted[q] ? "true" : "false", q < 3 ? ", " : "");
        }
        std::printf("}}},\n");
    }
    std::printf("}};\n\n}  // namespace tavrel::des::circuits\n");
    std::fprintf(stderr, "%d operations in all\n", total);
    return 0;
}
