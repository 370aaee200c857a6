// SPDX-License-Identifier: MIT
// What the block normalizer needs to know of the automaton, worked out from
// GetCharCode and `table` at compile time and never written by hand a second
// time: the bytes that steer it, the runs of bytes that keep each state, and
// the step of every state on every byte value.
//
// Most bytes leave the automaton in its state and write either themselves
// (identifiers, literals) or nothing (comments, indentation). Such bytes come
// in long runs, and the block normalizer takes a run whole; only the byte
// that ends a run goes through a table step of its own.
//
// Why a run taken whole gives exactly the text of the table's walk. Take a
// state s, and a run of s starting at position i with the walk in state s.
// Each byte of the run is one of these, and each is, by its construction
// below from the table's own entries, what the walk would do there:
//  - a stay byte: its step from s leads back to s and writes the byte
//    itself (a copying state) or nothing (a dropping one);
//  - a detour byte followed by a back byte: the first step leads from s to
//    a state `via` and the second from `via` back to s, each writing its
//    byte or nothing as s does. A pair is taken only whole, so the walk is
//    in s again after it. Where no detour byte is also a back byte, pairs
//    cannot overlap: the second byte of a pair, a back byte, starts none.
//    Where every detour byte is a back byte too (escapes in a literal, stars
//    in a comment), a sequence of them pairs up from its first byte: the
//    1st leaves, the 2nd comes back, and so on; a sequence of odd length
//    needs a back byte after it, or the run ends before its last byte.
// The run ends at its first byte that is none of these, or at the end of
// the block, always with the walk in s; that byte then goes through the
// table step itself. Two more things keep this true: a pair may not start
// before the run does (the walk entered s there through a step, not through
// a detour), and a sequence of detour bytes that reaches the end of a block
// at odd length waits for the next block's first byte.
//
// So the sets may be too narrow but never too wide. A byte left out of them
// only ends a run early, and the table step then does exactly what the walk
// does: slower, never wrong. A byte put in that does not keep the state, or
// writes something else, would be swallowed by a run, and the text would
// differ from the walk's. That is why each set is computed from the table
// below, step by step, rather than written down, and why the tests and the
// fuzz target hold the normalizer to the walk (WalkTable).
#ifndef CODEPRINT_DERIVED_TABLES_H
#define CODEPRINT_DERIVED_TABLES_H

#include "codeprint/automaton.h"

#include <cstdint>

namespace codeprint {

// The bytes whose class is not OtherByte: the only ones that the classifier
// looks for. Every other byte behaves like every other OtherByte.
struct SteeringBytes {
    unsigned char byte[256];
    int count;
};

constexpr SteeringBytes MakeSteeringBytes() {
    SteeringBytes steering{};
    for (int b = 0; b < 256; b++)
        if (GetCharCode(b) != OtherByte)
            steering.byte[steering.count++] = static_cast<unsigned char>(b);
    return steering;
}
inline constexpr SteeringBytes kSteering = MakeSteeringBytes();
static_assert(kSteering.count == 9, "nine bytes steer the automaton");

inline constexpr int kAnyOtherByte = 'a';
static_assert(GetCharCode(kAnyOtherByte) == OtherByte, "stands for every OtherByte");

// A set of input bytes: some steering bytes (bit j for kSteering.byte[j])
// and, when `others` is set, every OtherByte.
struct ByteSet {
    std::uint32_t steering;
    bool others;
};

// Does the step from `state` on byte c write exactly c (when `copying`) or
// nothing (when not), and lead to `next`?
constexpr bool StepPassesThrough(int state, int c, int next, bool copying) {
    const std::int32_t e = EntryFor(state, c);
    if ((e & NextStateMask) != next)
        return false;
    const std::int32_t flags = e & ~NextStateMask;
    if (!copying)
        return flags == 0;
    return flags == EmitInput || (flags == EmitSpace && c == ' ') || (flags == EmitSlash && c == '/') ||
           (flags == EmitBackslash && c == '\\');
}

constexpr ByteSet BytesPassingThrough(int state, int next, bool copying) {
    ByteSet set{0, StepPassesThrough(state, kAnyOtherByte, next, copying)};
    for (int j = 0; j < kSteering.count; j++)
        if (StepPassesThrough(state, kSteering.byte[j], next, copying))
            set.steering |= std::uint32_t{1} << j;
    return set;
}

constexpr bool HoldsNoByte(ByteSet set) { return set.steering == 0 && !set.others; }

constexpr bool Holds(ByteSet set, int c) {
    if (GetCharCode(c) == OtherByte)
        return set.others;
    for (int j = 0; j < kSteering.count; j++)
        if (kSteering.byte[j] == c)
            return set.steering >> j & 1;
    return false;
}

// How a state's runs are taken. A run is made of `stay` bytes and of pairs
// of a `detour` byte, which leaves the state, and a `back` byte right after
// it, which comes straight back; each writes itself (or nothing), as a
// single blank between two words does. When the detour bytes are back bytes
// too (`detoursChain`), they pair up along a sequence of them, as escapes do in a
// literal and stars do in a comment: the 1st, 3rd, ... byte of a sequence
// leaves, the next comes back.
struct RunRule {
    bool copies; // run bytes are written as they are; else dropped
    bool detoursChain;
    ByteSet stay;
    ByteSet detour;
    ByteSet back;
};

constexpr bool IsSubset(ByteSet a, ByteSet b) { return (a.steering & ~b.steering) == 0 && (!a.others || b.others); }

constexpr int CountBytes(ByteSet set) {
    int n = set.others ? 256 - kSteering.count : 0;
    for (int j = 0; j < kSteering.count; j++)
        n += set.steering >> j & 1;
    return n;
}

// Of the states that a detour could pass through, the one with the most back
// bytes is taken: its pairs are the likeliest.
constexpr RunRule MakeRunRule(int state) {
    RunRule rule{};
    rule.copies = !HoldsNoByte(BytesPassingThrough(state, state, true));
    rule.stay = BytesPassingThrough(state, state, rule.copies);
    for (int via = 0; via < StateCount; via++) {
        if (via == state)
            continue;
        const ByteSet back = BytesPassingThrough(via, state, rule.copies);
        ByteSet detour = BytesPassingThrough(state, via, rule.copies);
        const bool detoursChain = IsSubset(detour, back);
        if (!detoursChain) {
            // Detours that are also back bytes would pair up ambiguously.
            detour.steering &= ~back.steering;
            detour.others = detour.others && !back.others;
        }
        if (!HoldsNoByte(detour) && CountBytes(back) > CountBytes(rule.back)) {
            rule.detoursChain = detoursChain;
            rule.detour = detour;
            rule.back = back;
        }
    }
    return rule;
}

struct RunRuleTable {
    RunRule of[StateCount];
};

constexpr RunRuleTable MakeRunRuleTable() {
    RunRuleTable rules{};
    for (int s = 0; s < StateCount; s++)
        rules.of[s] = MakeRunRule(s);
    return rules;
}
inline constexpr RunRuleTable kRunRules = MakeRunRuleTable();
static_assert(kRunRules.of[InCode].copies && !kRunRules.of[InCode].detoursChain &&
                  Holds(kRunRules.of[InCode].detour, ' ') && !Holds(kRunRules.of[InCode].detour, '\t') &&
                  !kRunRules.of[InBlockComment].copies && kRunRules.of[InBlockComment].detoursChain &&
                  Holds(kRunRules.of[InBlockComment].detour, '*') && kRunRules.of[InString].detoursChain &&
                  Holds(kRunRules.of[InString].detour, '\\'),
              "runs follow from the table");

// The table step for every state and byte value, with the bytes that it
// writes worked out: bits 0-7 hold the next state, bits 8-9 how many bytes
// are written, bits 16-23 and 24-31 the first and second of them.
struct ByteStepTable {
    std::uint32_t of[StateCount * 256];
};

constexpr std::uint32_t MakeByteStep(int state, int c) {
    const std::int32_t e = EntryFor(state, c);
    std::uint32_t step = static_cast<std::uint32_t>(e & NextStateMask);
    int length = 0;
    EmitBytes(e, c, [&](int byte) {
        step |= static_cast<std::uint32_t>(byte) << (16 + 8 * length);
        length++;
    });
    return step | static_cast<std::uint32_t>(length) << 8;
}

constexpr ByteStepTable MakeByteStepTable() {
    ByteStepTable steps{};
    for (int s = 0; s < StateCount; s++)
        for (int c = 0; c < 256; c++)
            steps.of[s * 256 + c] = MakeByteStep(s, c);
    return steps;
}
inline constexpr ByteStepTable kByteStep = MakeByteStepTable();

// Whether a byte is a detour byte of a state. A run that starts right after
// one, reached through a step from another state, may not pair it.
struct DetourByteTable {
    bool of[StateCount * 256];
};

constexpr DetourByteTable MakeDetourByteTable() {
    DetourByteTable detours{};
    for (int s = 0; s < StateCount; s++)
        for (int c = 0; c < 256; c++)
            detours.of[s * 256 + c] = Holds(kRunRules.of[s].detour, c);
    return detours;
}
inline constexpr DetourByteTable kDetourBytes = MakeDetourByteTable();

} // namespace codeprint

#endif
