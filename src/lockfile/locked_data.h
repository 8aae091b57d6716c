#pragma once
// The locked form of a file: DES in electronic codebook mode over a frame of a
// 4-byte little-endian length word, the data and zero bytes up to a multiple of 8,
// under a key folded from a pass phrase. Nothing else is in it: no header, no
// checksum. Every failure gives the empty buffer, never a message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "lockfile/des.h"
#include "lockfile/spread_cipher.h"
#include "platform/text/text.h"

namespace tavrel {

// The only selector the program uses: the locked form above.
inline constexpr std::int32_t kLockedDataSelector = 1;

using FoldedKey = std::array<std::uint8_t, 8>;

// K[i mod 8] XOR= byte i, over the bytes of the pass phrase before its first zero byte.
FoldedKey FoldKey(const Text& passPhrase);

// The DES key of a folded key: every byte with its bit order reversed, so that the
// least significant bit of a folded byte is the first bit of its key byte and the
// most significant one lands on the (ignored) parity bit.
des::Key DesKeyFromFoldedKey(const FoldedKey& folded);

// The frame size of n data bytes: the smallest multiple of 8 that is at least
// n + 4. Nothing for n of 0, or when the frame would pass the largest signed
// 32-bit value (such data is outside the format).
std::optional<std::int32_t> LockedFrameSize(std::size_t n);

// Whether a deciphered length word n belongs to a locked input of lockedSize bytes:
// 0 < n <= lockedSize - 4 and lockedSize < n + 12.
bool AcceptsLengthWord(std::int32_t n, std::size_t lockedSize);

// The locked form of data under the pass phrase. The empty buffer for empty data,
// an empty pass phrase, a selector other than 1, data too large for the format or
// no memory.
ByteBuffer RtEncryptData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector);

// The data that the input locks, when the input is a whole number of blocks whose
// deciphered length word is accepted; else the empty buffer (and also for an empty
// pass phrase, a selector other than 1 or no memory).
ByteBuffer RtDecryptData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector);

// The two above with a choice of threads; they give the same bytes either way.
// RtEncryptData and RtDecryptData use every core for large data.
ByteBuffer LockData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector, CipherThreads threads);
ByteBuffer UnlockData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector, CipherThreads threads);

}  // namespace tavrel
