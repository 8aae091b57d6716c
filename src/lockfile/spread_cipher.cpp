#include "lockfile/spread_cipher.h"

#include <algorithm>

#include "platform/runtime/worker_pool.h"

namespace tavrel {
namespace {

constexpr std::size_t kBlock = 8;
// Pieces are never smaller than this, so that claiming one costs next to nothing
// beside enciphering it (32 KiB take some 9 microseconds on one core).
constexpr std::size_t kSmallestPieceBlocks = 32 * 1024 / kBlock;
// A few pieces per thread, so that a thread slowed by other work on the machine
// leaves its share to the others.
constexpr std::size_t kPiecesPerThread = 4;
// Each thread woken has at least this much to do, some 70 microseconds, against
// the tens a late start may cost.
constexpr std::size_t kBytesPerThread = 256 * 1024;

}  // namespace

void ApplySpread(const des::Cipher& cipher, const std::uint8_t* in, std::uint8_t* out, std::size_t blockCount,
                 CipherThreads threads) {
    if (threads == CipherThreads::One || blockCount * kBlock < kSpreadThresholdBytes) {
        cipher.Apply(in, out, blockCount);
        return;
    }
    // Only as many threads as have enough to do to pay for waking them.
    const std::size_t spreadOver =
        std::clamp<std::size_t>(blockCount * kBlock / kBytesPerThread, 1, ParallelThreadCount());
    const std::size_t wanted = spreadOver * kPiecesPerThread;
    // Whole batches per piece, as the cipher takes them a batch at a time.
    constexpr std::size_t kBatch = des::Cipher::kBatchBlocks;
    std::size_t pieceBlocks = std::max(kSmallestPieceBlocks, (blockCount + wanted - 1) / wanted);
    pieceBlocks = (pieceBlocks + kBatch - 1) / kBatch * kBatch;
    const std::size_t pieces = (blockCount + pieceBlocks - 1) / pieceBlocks;
    RunInParallel(
        pieces,
        [&](std::size_t piece) {
            const std::size_t first = piece * pieceBlocks;
            const std::size_t count = std::min(pieceBlocks, blockCount - first);
            cipher.Apply(in + first * kBlock, out + first * kBlock, count);
        },
        spreadOver);
}

}  // namespace tavrel
