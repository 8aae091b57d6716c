/*
 * Tests the locking of data under a pass phrase. The phrase comes from a UTF-8 settings file and
 * is stored in code page 936. It is folded into eight bytes and turned into a DES key.
 * RtEncryptData builds a frame: a four-byte little-endian length word, the data, and zero padding
 * up to a multiple of eight. It enciphers the frame block by block. Unlocking returns nothing
 * unless the selector, the phrase, the input size and the deciphered length word all agree. The
 * spread cipher, which splits a run of blocks across threads, must give the same bytes as one
 * thread does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lockfile/des.h"
#include "lockfile/locked_data.h"
#include "lockfile/pass_phrase.h"
#include "lockfile/spread_cipher.h"
#include "platform/runtime/worker_pool.h"
#include "support/temp_dir.h"

namespace tavrel {
namespace {

// 文本口令： then 32 letters and digits: the phrase every copy ships with.
const Text kShippedPhrase = "\xCE\xC4\xB1\xBE\xBF\xDA\xC1\xEE\xA3\xBA" "W4KT7BPJ2VH9CGZ5XQ3DNR6YMF8SLA1U";

ByteBuffer Bytes(std::string_view text) { return ByteBuffer(text.begin(), text.end()); }

// Reads two hex digits at a time, so a trailing odd digit is dropped; a non-hex pair makes
// std::stoul throw.
ByteBuffer FromHex(std::string_view hex) {
    ByteBuffer bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Works on whole blocks only: with 13 input bytes it enciphers one block and leaves out[8..12]
// zero, so callers pass frames that are already a multiple of eight.
ByteBuffer Apply(const ByteBuffer& data, const Text& phrase, des::Direction direction) {
    ByteBuffer out(data.size());
    des::Cipher(DesKeyFromFoldedKey(FoldKey(phrase)), direction).Apply(data.data(), out.data(), data.size() / 8);
    return out;
}

// Selector 1 is the only one the lock functions accept; 0, 2 and -1 give an empty result in
// SelectorPhraseAndSizeLimits.
ByteBuffer Lock(const ByteBuffer& data) { return RtEncryptData(data, kShippedPhrase, 1); }
ByteBuffer Unlock(const ByteBuffer& data) { return RtDecryptData(data, kShippedPhrase, 1); }

// 8 bytes enciphered under the shipped phrase whose first four decipher to word.
ByteBuffer BlockWithLengthWord(std::int32_t word, std::uint8_t filler = 0x5A) {
    ByteBuffer frame(8, filler);
    // Little-endian: byte i holds bits 8i to 8i+7, so 5 gives 05 00 00 00. The cast to unsigned
    // makes -1 give FF FF FF FF.
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(word) >> (8 * i));
    return Apply(frame, kShippedPhrase, des::Direction::Encipher);
}

TEST(PassPhrase, ShippedSettingsGiveTheFortyTwoBytes) {
    // TAVREL_BINARY is the program's path; the shipped settings file is expected in the same
    // folder.
    const std::string beside = (std::filesystem::path(TAVREL_BINARY).parent_path() / "tavrel.settings").string();
    PassPhraseSetting shipped = ReadPassPhraseSetting(beside);
    EXPECT_EQ(shipped.problem, "");
    // Ten bytes of the prefix plus the 32 letters and digits.
    ASSERT_EQ(shipped.phrase.size(), 42u);
    EXPECT_EQ(shipped.phrase, kShippedPhrase);
    // The program's own copy is the same phrase.
    EXPECT_EQ(PassPhraseProblem(), "");
    EXPECT_EQ(PassPhrase(), kShippedPhrase);
}

TEST(PassPhrase, FoldsToTheKnownKey) {
    EXPECT_EQ(FoldKey(kShippedPhrase), (FoldedKey{0x60, 0x0D, 0xC1, 0xCB, 0xB7, 0xA0, 0xB7, 0xF8}));
    // Each expected key byte is its folded byte with its bit order reversed: 0x0D (00001101)
    // becomes 0xB0 (10110000), and 0xF8 becomes 0x1F.
    EXPECT_EQ(DesKeyFromFoldedKey(FoldKey(kShippedPhrase)), (des::Key{0x06, 0xB0, 0x83, 0xD3, 0xED, 0x05, 0xED, 0x1F}));
    // Folding stops at the first zero byte and wraps every eight bytes.
    EXPECT_EQ(FoldKey(Text("ab\0cd", 5)), (FoldedKey{'a', 'b', 0, 0, 0, 0, 0, 0}));
    // The ninth byte is XORed into slot 0, so only the first slot differs from the plain bytes.
    EXPECT_EQ(FoldKey("123456789"), (FoldedKey{'1' ^ '9', '2', '3', '4', '5', '6', '7', '8'}));
}

TEST(PassPhrase, SettingsTextCases) {
    const std::string phraseUtf8 = "\xE6\x96\x87\xE6\x9C\xAC" "ABC";  // 文本ABC
    // The settings text is UTF-8, but the phrase it yields is in code page 936: the same two
    // characters take different bytes here.
    const Text phraseAnsi = "\xCE\xC4\xB1\xBE" "ABC";
    struct Case {
        std::string text;
        Text phrase;  // empty: a problem is expected
    } cases[] = {
        {"pass_phrase=" + phraseUtf8 + "\n", phraseAnsi},
        {"\xEF\xBB\xBF# comment\r\n\r\n  pass_phrase = " + phraseUtf8 + " \r\nother=1\n", phraseAnsi},
        {"pass_phrase=" + phraseUtf8, phraseAnsi},  // no final line break
        {"", {}},
        {"# only a comment\nother=1\n", {}},
        {"pass_phrase=\n", {}},
        {"pass_phrase=a\npass_phrase=a\n", {}},
        {"pass_phrase=a\njust words\n", {}},
        {"pass_phrase=\xFF\xFE" "abc\n", {}},
        {"pass_phrase=\xC0\xAF" "abc\n", {}},  // overlong
        {std::string("pass_phrase=ab\0cd\n", 18), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The path is passed only so that a problem can name it; the parse reads the given text,
        // not a file.
        PassPhraseSetting setting = ParsePassPhraseSetting(c.text, "/x/tavrel.settings");
        EXPECT_EQ(setting.phrase, c.phrase);
        EXPECT_EQ(setting.problem.empty(), !c.phrase.empty());
        if (!setting.problem.empty()) {
            EXPECT_NE(setting.problem.find("/x/tavrel.settings"), std::string::npos);
            // A problem names the file but never repeats the bad value, so a broken phrase does
            // not end up in a message.
            EXPECT_EQ(setting.problem.find("abc"), std::string::npos);
        }
    }
}

TEST(PassPhrase, SettingsFileFromTheEnvironmentAndMissingFile) {
    TempDir dir;
    const std::string path = dir.Path() + "/other.settings";
    std::ofstream(path) << "pass_phrase=SECRET\n";
    const char* before = std::getenv("TAVREL_SETTINGS");
    const std::string saved = before ? before : "";
    // TAVREL_SETTINGS overrides where the settings are read from. Without it the name is
    // tavrel.settings, and the caller's value is put back afterwards.
    setenv("TAVREL_SETTINGS", path.c_str(), 1);
    EXPECT_EQ(SettingsFilePath(), path);
    EXPECT_EQ(ReadPassPhraseSetting(SettingsFilePath()).phrase, "SECRET");
    unsetenv("TAVREL_SETTINGS");
    EXPECT_EQ(std::filesystem::path(SettingsFilePath()).filename(), "tavrel.settings");
    if (before) setenv("TAVREL_SETTINGS", saved.c_str(), 1);

    // A missing file gives an empty phrase and a problem naming the file, not a thrown error.
    PassPhraseSetting missing = ReadPassPhraseSetting(dir.Path() + "/none.settings");
    EXPECT_EQ(missing.phrase, "");
    EXPECT_NE(missing.problem.find("none.settings"), std::string::npos);
}

TEST(LockedData, KnownAnswersUnderTheShippedPhrase) {
    // Checked against openssl enc -des-ecb -nopad -K 06b083d3ed05ed1f over the frames.
    EXPECT_EQ(Lock(Bytes("abc")), FromHex("49469315d699bd1e"));
    EXPECT_EQ(Lock(Bytes("Hello, world!")), FromHex("2eb69879db5da563a93ff8fae21a17fef27f23615abde0f5"));
    EXPECT_EQ(Unlock(FromHex("2eb69879db5da563a93ff8fae21a17fef27f23615abde0f5")), Bytes("Hello, world!"));
}

TEST(LockedData, FrameSizesAndContents) {
    // Frame size is n + 4 rounded up to eight: 5 gives 9 and then 16; 100 gives 104, which needs
    // no padding.
    const std::size_t sizes[][2] = {{1, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 24}, {100, 104}};
    for (auto [n, frameSize] : sizes) {
        SCOPED_TRACE(n);
        ByteBuffer data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
        ByteBuffer locked = Lock(data);
        ASSERT_EQ(locked.size(), frameSize);
        ByteBuffer frame = Apply(locked, kShippedPhrase, des::Direction::Decipher);
        // Every n here is below 256, so only the first byte of the length word is nonzero.
        ByteBuffer expected = {static_cast<std::uint8_t>(n), 0, 0, 0};
        expected.insert(expected.end(), data.begin(), data.end());
        expected.resize(frameSize, 0);
        EXPECT_EQ(frame, expected);
        EXPECT_EQ(Unlock(locked), data);
    }
    // Empty data has no frame, since LockedFrameSize(0) is empty, and both directions give empty
    // bytes.
    EXPECT_EQ(Lock({}), ByteBuffer{});
    EXPECT_EQ(Unlock({}), ByteBuffer{});

    // Many whole blocks between the first and the last.
    ByteBuffer large((std::size_t{256} << 10) + 13);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
    ByteBuffer locked = Lock(large);
    // 262157 + 4 = 262161, which is one past a multiple of eight, so seven padding bytes follow:
    // 11 bytes more than the data.
    EXPECT_EQ(locked.size(), large.size() + 4 + 7);
    EXPECT_EQ(Unlock(locked), large);
}

TEST(LockedData, CodebookProperties) {
    // Data bytes 4..11 and 12..19 are frame blocks 1 and 2.
    ByteBuffer data = Bytes("head" "SAMEBLK!" "SAMEBLK!" "tail");
    ByteBuffer locked = Lock(data);
    EXPECT_EQ(Lock(data), locked);
    // Equal plaintext blocks give equal cipher blocks, because every block is enciphered on its
    // own.
    EXPECT_TRUE(std::equal(locked.begin() + 8, locked.begin() + 16, locked.begin() + 16));

    ByteBuffer twice = Lock(locked);
    // The 24-byte locked text plus four is 28, which pads to 32.
    EXPECT_EQ(twice.size(), locked.size() + 8);
    EXPECT_EQ(Unlock(twice), locked);
    EXPECT_EQ(Unlock(Unlock(twice)), data);

    // A changed later block garbles only its own eight data bytes.
    ByteBuffer changed = locked;
    // Byte 17 lies in cipher block 2, frame bytes 16 to 23, which are data bytes 12 to 19. Block 0
    // with the length word is untouched, so the length is still accepted.
    changed[17] ^= 0x01;
    ByteBuffer garbled = Unlock(changed);
    ASSERT_EQ(garbled.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i >= 12 && i < 20) continue;
        EXPECT_EQ(garbled[i], data[i]) << i;
    }
    EXPECT_FALSE(std::equal(garbled.begin() + 12, garbled.begin() + 20, data.begin() + 12));
}

TEST(LockedData, AcceptanceWindow) {
    // Sizes that are not a multiple of eight are refused before any length word is read.
    EXPECT_EQ(Unlock(ByteBuffer(7, 1)), ByteBuffer{});
    EXPECT_EQ(Unlock(ByteBuffer(9, 1)), ByteBuffer{});

    // Eight bytes: only length words 1 to 4 are accepted.
    for (std::int32_t word : {-1, 0, 1, 2, 3, 4, 5, 8, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(word);
        ByteBuffer result = Unlock(BlockWithLengthWord(word));
        if (word >= 1 && word <= 4) {
            EXPECT_EQ(result, ByteBuffer(static_cast<std::size_t>(word), 0x5A));
        } else {
            EXPECT_EQ(result, ByteBuffer{});
        }
    }
    // 32 bytes: the window is 21 to 28.
    for (std::int32_t word = -2; word <= 40; ++word) {
        ByteBuffer input = BlockWithLengthWord(word);
        // Only the first block carries the length word; the 0x33 blocks behind it stand in for any
        // other ciphertext.
        input.resize(32, 0x33);
        // A word is accepted when word + 4, rounded up to eight, equals the input size: 21 to 28
        // all give 32.
        EXPECT_EQ(Unlock(input).size(), word >= 21 && word <= 28 ? static_cast<std::size_t>(word) : 0u) << word;
    }

    // Shortened or lengthened by whole blocks.
    ByteBuffer locked = Lock(ByteBuffer(20, 7));
    ASSERT_EQ(locked.size(), 24u);
    // 20 bytes need a 24-byte frame, so a word of 20 is refused at 16 bytes and at 32 bytes alike.
    EXPECT_EQ(Unlock(ByteBuffer(locked.begin(), locked.end() - 8)), ByteBuffer{});
    ByteBuffer longer = locked;
    longer.insert(longer.end(), locked.begin(), locked.begin() + 8);
    EXPECT_EQ(Unlock(longer), ByteBuffer{});
}

TEST(LockedData, SelectorPhraseAndSizeLimits) {
    ByteBuffer data = Bytes("picture");
    ByteBuffer locked = Lock(data);
    for (std::int32_t selector : {0, 2, -1}) {
        EXPECT_EQ(RtEncryptData(data, kShippedPhrase, selector), ByteBuffer{});
        EXPECT_EQ(RtDecryptData(locked, kShippedPhrase, selector), ByteBuffer{});
    }
    // Both an empty phrase and a phrase whose first byte is zero are refused in both directions.
    for (const Text& phrase : {Text(), Text("\0abc", 4)}) {
        EXPECT_EQ(RtEncryptData(data, phrase, 1), ByteBuffer{});
        EXPECT_EQ(RtDecryptData(locked, phrase, 1), ByteBuffer{});
    }
    // Another phrase: this one's length word falls outside the window.
    EXPECT_EQ(RtDecryptData(locked, "another phrase", 1), ByteBuffer{});
    EXPECT_EQ(RtDecryptData(RtEncryptData(data, "another phrase", 1), "another phrase", 1), data);

    constexpr std::size_t kLimit = std::numeric_limits<std::int32_t>::max();  // 2^31 - 1
    EXPECT_EQ(LockedFrameSize(0), std::nullopt);
    // kLimit - 11 is 2^31 - 12; four more make 2^31 - 8, a multiple of eight that still fits an
    // int32. One byte more would round up to 2^31 and overflow.
    EXPECT_EQ(LockedFrameSize(kLimit - 11), static_cast<std::int32_t>(kLimit - 7));
    EXPECT_EQ(LockedFrameSize(kLimit - 10), std::nullopt);
    EXPECT_EQ(LockedFrameSize(std::numeric_limits<std::size_t>::max()), std::nullopt);
    EXPECT_TRUE(AcceptsLengthWord(static_cast<std::int32_t>(kLimit - 11), kLimit - 7));
    // The largest int32 is refused because word + 4 would not fit the frame size, even though the
    // input size is within range.
    EXPECT_FALSE(AcceptsLengthWord(std::numeric_limits<std::int32_t>::max(), kLimit - 7));
}

TEST(LockedData, AnyInputUnlocksToNothingOrToAWindowedLength) {
    // Fixed seeds make each random run repeat exactly.
    std::mt19937 random(2024);
    auto randomBytes = [&](std::size_t n) {
        ByteBuffer bytes(n);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    };
    // An accepted result means a whole-block input four to eleven bytes longer than the result:
    // the length word plus zero to seven padding bytes.
    auto expectSound = [](const ByteBuffer& input, const ByteBuffer& result) {
        if (result.empty()) return;
        ASSERT_EQ(input.size() % 8, 0u);
        EXPECT_LE(result.size() + 4, input.size());
        EXPECT_LT(input.size(), result.size() + 12);
    };
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 64; ++n) lengths.push_back(n);
    for (std::size_t n : {127u, 128u, 4095u, 4096u, 65536u}) lengths.push_back(n);

    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        for (int round = 0; round < 20; ++round) {
            ByteBuffer input = randomBytes(n);
            expectSound(input, Unlock(input));
        }
        // Truncated and extended genuine files, and files of another key.
        ByteBuffer data = randomBytes(n);
        ByteBuffer locked = Lock(data);
        ASSERT_EQ(Unlock(locked), data);
        for (std::size_t cut = 1; cut < locked.size() && cut <= 16; ++cut) {
            ByteBuffer shorter(locked.begin(), locked.end() - static_cast<std::ptrdiff_t>(cut));
            expectSound(shorter, Unlock(shorter));
        }
        ByteBuffer extended = locked;
        extended.push_back(0);
        // One extra byte makes the size no multiple of eight, so it can never be accepted.
        EXPECT_EQ(Unlock(extended), ByteBuffer{});
        // Each length gets its own phrase, so the foreign key varies across the loop.
        ByteBuffer foreign = RtEncryptData(data, "x" + std::to_string(n), 1);
        expectSound(foreign, Unlock(foreign));
    }
}

// Sizes of whole-block runs where the split changes: around the threshold, around
// the sizes where the pieces stop being of the smallest size, and odd ones.
std::vector<std::size_t> SpreadBlockCounts() {
    const std::size_t threshold = kSpreadThresholdBytes / 8;
    std::vector<std::size_t> counts = {0, 1, 3, 4, 5};
    // Seven counts on either side of each of these points, where the split is expected to change.
    for (std::size_t around : {threshold, 2 * threshold, 4096 * 4 * ParallelThreadCount(), std::size_t{100000}}) {
        for (std::size_t delta : {0u, 1u, 2u, 3u, 4u, 5u, 7u}) {
            counts.push_back(around - delta);
            counts.push_back(around + delta);
        }
    }
    std::mt19937 random(11);
    for (int i = 0; i < 12; ++i) counts.push_back(std::uniform_int_distribution<std::size_t>(1, 3 * threshold)(random));
    return counts;
}

TEST(SpreadCipher, GivesTheOneThreadBytesForEverySplit) {
    std::mt19937_64 random(5);
    const std::size_t most = 3 * kSpreadThresholdBytes / 8 + 16;
    // One spare byte lets the input start at data() + 1, off the alignment of the buffer.
    ByteBuffer input(8 * most + 1);
    for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    const des::Key key = DesKeyFromFoldedKey(FoldKey(kShippedPhrase));
    for (des::Direction direction : {des::Direction::Encipher, des::Direction::Decipher}) {
        const des::Cipher cipher(key, direction);
        ByteBuffer expected(8 * most);
        // Block i of the output depends only on block i of the input, so every shorter count must
        // match a prefix of this single-thread result.
        cipher.Apply(input.data() + 1, expected.data(), most);  // unaligned input, as from a file's frame
        for (std::size_t blocks : SpreadBlockCounts()) {
            SCOPED_TRACE(blocks);
            // A guard byte on either side shows any write outside the run.
            ByteBuffer out(8 * blocks + 2, 0xA5);
            ApplySpread(cipher, input.data() + 1, out.data() + 1, blocks, CipherThreads::AllCores);
            ASSERT_TRUE(std::equal(out.begin() + 1, out.end() - 1, expected.begin()));
            EXPECT_EQ(out.front(), 0xA5);
            EXPECT_EQ(out.back(), 0xA5);
        }
    }
}

TEST(SpreadCipher, LockingAndUnlockingGiveTheSameBytesOnAnyNumberOfThreads) {
    std::mt19937_64 random(9);
    // Data sizes whose whole-block run (n - 4 rounded down to blocks) lies around the threshold.
    std::vector<std::size_t> sizes;
    // n runs from threshold - 2 to threshold + 9, so the whole-block run crosses the threshold in
    // both directions.
    for (std::size_t delta = 0; delta < 12; ++delta) sizes.push_back(kSpreadThresholdBytes - 2 + delta);
    for (int i = 0; i < 8; ++i) sizes.push_back(std::uniform_int_distribution<std::size_t>(1, 3 * kSpreadThresholdBytes)(random));
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        ByteBuffer data(n);
        for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
        // The frame enciphered as a whole, one block after the other.
        ByteBuffer frame(static_cast<std::size_t>(*LockedFrameSize(n)), 0);
        for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
        std::copy(data.begin(), data.end(), frame.begin() + 4);
        const ByteBuffer expected = Apply(frame, kShippedPhrase, des::Direction::Encipher);

        const ByteBuffer pooled = LockData(data, kShippedPhrase, 1, CipherThreads::AllCores);
        // The reference is checked on all cores first, since the later checks unlock this result.
        ASSERT_EQ(pooled, expected);
        EXPECT_EQ(LockData(data, kShippedPhrase, 1, CipherThreads::One), expected);
        EXPECT_EQ(UnlockData(pooled, kShippedPhrase, 1, CipherThreads::AllCores), data);
        EXPECT_EQ(UnlockData(pooled, kShippedPhrase, 1, CipherThreads::One), data);
    }
}

}  // namespace
}  // namespace tavrel
