/*
 * Locks data by enciphering it with DES into a frame and unlocks such a frame again. The pass
 * phrase is folded by XOR into eight bytes, and each byte is bit-reversed into a DES key. LockData
 * sizes the frame with LockedFrameSize, then enciphers three kinds of block: the first block
 * (length word plus up to four data bytes), the whole data-only blocks through ApplySpread, and at
 * most one padded tail block. UnlockData deciphers the first block alone, checks its length word
 * with AcceptsLengthWord before allocating anything, and then mirrors the same split.
 */
#include "lockfile/locked_data.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/memory/zeroed_bytes.h"

namespace tavrel {
namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kLengthWord = 4;

// Moves bit i of b to bit 7 - i, so 0x01 becomes 0x80 and 0x06 becomes 0x60.
std::uint8_t ReverseBits(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>((r << 1) | ((b >> i) & 1));
    return r;
}

bool IsUsable(const Text& passPhrase, std::int32_t selector) {
    // A phrase whose first byte is zero folds no bytes at all, so it is refused like an empty one.
    return selector == kLockedDataSelector && !passPhrase.empty() && passPhrase[0] != '\0';
}

des::Cipher CipherFor(const Text& passPhrase, des::Direction direction) {
    return des::Cipher(DesKeyFromFoldedKey(FoldKey(passPhrase)), direction);
}

}  // namespace

FoldedKey FoldKey(const Text& passPhrase) {
    FoldedKey key{};
    // Stops at the first zero byte. A 10-byte phrase puts bytes 8 and 9 into key[0] and key[1]
    // over bytes 0 and 1.
    for (std::size_t i = 0; i < passPhrase.size() && passPhrase[i] != '\0'; ++i) {
        key[i % 8] ^= static_cast<std::uint8_t>(passPhrase[i]);
    }
    return key;
}

des::Key DesKeyFromFoldedKey(const FoldedKey& folded) {
    des::Key key{};
    std::transform(folded.begin(), folded.end(), key.begin(), ReverseBits);
    return key;
}

std::optional<std::int32_t> LockedFrameSize(std::size_t n) {
    // 2^31 - 8, the largest multiple of 8 that a signed 32-bit length holds.
    constexpr std::size_t kLargestFrame = std::numeric_limits<std::int32_t>::max() / kBlock * kBlock;
    // Capping n at 2^31 - 12 keeps n + 4, rounded up, at or below 2^31 - 8, so the cast below
    // cannot overflow.
    if (n == 0 || n > kLargestFrame - kLengthWord) return std::nullopt;
    // Rounds n + 4 up to whole blocks: n = 4 gives 8, and n = 5 gives 16.
    return static_cast<std::int32_t>((n + kLengthWord + kBlock - 1) / kBlock * kBlock);
}

bool AcceptsLengthWord(std::int32_t n, std::size_t lockedSize) {
    if (n <= 0) return false;
    std::size_t length = static_cast<std::size_t>(n);
    // Padding is 0 to 7 bytes, so lockedSize lies in n + 4 .. n + 11. For lockedSize 16, only n =
    // 5 .. 12 pass. The word is checked before anything is allocated, so a deciphered length can
    // never ask for more bytes than the input holds.
    return length + kLengthWord <= lockedSize && lockedSize < length + 12;
}

ByteBuffer RtEncryptData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector) {
    return LockData(data, passPhrase, selector, CipherThreads::AllCores);
}

ByteBuffer RtDecryptData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector) {
    return UnlockData(data, passPhrase, selector, CipherThreads::AllCores);
}

ByteBuffer LockData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector, CipherThreads threads) {
    if (data.empty() || !IsUsable(passPhrase, selector)) return {};
    std::optional<std::int32_t> frameSize = LockedFrameSize(data.size());
    if (!frameSize) return {};

    // Enciphered straight from the data into the result: frame byte f is data
    // byte f - 4, and only the first and the last block need assembling.
    const std::size_t length = data.size();
    // An empty optional here means the allocation failed, and the result is the empty buffer.
    std::optional<ByteBuffer> locked = AllocateZeroedBytes(static_cast<std::size_t>(*frameSize));
    if (!locked) return {};
    const des::Cipher cipher = CipherFor(passPhrase, des::Direction::Encipher);
    std::uint8_t* out = locked->data();

    std::uint8_t first[kBlock] = {};
    // The length word is little-endian; the frame cap above keeps length within 32 bits.
    for (std::size_t i = 0; i < kLengthWord; ++i) first[i] = static_cast<std::uint8_t>(length >> (8 * i));
    // With fewer than four data bytes, the rest of the first block stays zero as padding.
    std::memcpy(first + kLengthWord, data.data(), std::min(length, kBlock - kLengthWord));
    cipher.Apply(first, out, 1);

    // Blocks 1 .. whole hold nothing but data.
    const std::size_t whole = length >= kBlock + kLengthWord ? (length - kLengthWord) / kBlock : 0;
    if (whole > 0) ApplySpread(cipher, data.data() + kBlock - kLengthWord, out + kBlock, whole, threads);
    // At most one block remains: the last data bytes and the zero padding.
    const std::size_t blocks = locked->size() / kBlock;
    // For length 21, whole is 2 (data bytes 4 .. 19), and the frame of 32 bytes leaves block 3 for
    // byte 20 and seven zeros. For length 12, whole is 1 and nothing remains.
    for (std::size_t block = 1 + whole; block < blocks; ++block) {
        std::uint8_t last[kBlock] = {};
        const std::size_t at = kBlock * block - kLengthWord;
        if (at < length) std::memcpy(last, data.data() + at, std::min(kBlock, length - at));
        cipher.Apply(last, out + kBlock * block, 1);
    }
    return std::move(*locked);
}

ByteBuffer UnlockData(const ByteBuffer& data, const Text& passPhrase, std::int32_t selector, CipherThreads threads) {
    const std::size_t lockedSize = data.size();
    // A locked frame is always whole blocks, and its size can never pass the largest signed 32-bit
    // value.
    if (lockedSize == 0 || lockedSize % kBlock != 0) return {};
    if (lockedSize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return {};
    if (!IsUsable(passPhrase, selector)) return {};

    const des::Cipher cipher = CipherFor(passPhrase, des::Direction::Decipher);
    std::uint8_t first[kBlock];
    // Only the first block is deciphered here, so the length word is known before the result is
    // sized.
    cipher.Apply(data.data(), first, 1);
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kLengthWord; ++i) word |= std::uint32_t{first[i]} << (8 * i);
    // A word with its top bit set turns negative and is refused.
    const std::int32_t n = static_cast<std::int32_t>(word);
    if (!AcceptsLengthWord(n, lockedSize)) return {};

    // Deciphered straight into the result: frame byte f lands at f - 4, and the
    // padding is never kept.
    const std::size_t length = static_cast<std::size_t>(n);
    std::optional<ByteBuffer> plain = AllocateZeroedBytes(length);
    if (!plain) return {};
    std::uint8_t* out = plain->data();
    std::memcpy(out, first + kLengthWord, std::min(length, kBlock - kLengthWord));

    // Blocks 1 .. whole: every byte of them is data.
    const std::size_t whole = length >= kBlock + kLengthWord ? (length - kLengthWord) / kBlock : 0;
    if (whole > 0) ApplySpread(cipher, data.data() + kBlock, out + kBlock - kLengthWord, whole, threads);
    // At most one block remains, holding the last data bytes and the padding.
    const std::size_t blocks = lockedSize / kBlock;
    for (std::size_t block = 1 + whole; block < blocks; ++block) {
        std::uint8_t last[kBlock];
        cipher.Apply(data.data() + kBlock * block, last, 1);
        const std::size_t at = kBlock * block - kLengthWord;
        // Padding past length is dropped: for lockedSize 16 and n = 9, block 1 gives data bytes 4
        // .. 8, and its last three bytes are discarded.
        if (at < length) std::memcpy(out + at, last, std::min(kBlock, length - at));
    }
    return std::move(*plain);
}

}  // namespace tavrel
