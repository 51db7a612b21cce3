// Gathering upload chunks for one system call: whatever the kernel takes at a
// time, the bytes that leave are the upload's, in order, and every chunk is
// reported taken exactly when its last byte is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "update/ChunkGather.h"

namespace norvane {
namespace {

std::vector<std::uint8_t> ChunkedImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return image;
}

struct Sent {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> chunkSizes;  // in the order they were reported taken
  std::size_t mostPieces = 0;           // of any one call
  std::size_t mostBytes = 0;
};

// Sends a whole upload through gathers to a "kernel" that takes the amounts of
// `takes` in turn (the last one again and again) and at most what is pending.
Sent SendThroughGathers(const std::string& header, const std::vector<std::uint8_t>& image,
                        const std::vector<std::size_t>& takes) {
  UploadStream stream(header, image);
  ChunkGather gather;
  Sent sent;
  std::size_t turn = 0;
  UploadChunk next = stream.NextChunk();
  while (next.Size() > 0) {
    while (next.Size() > 0 && gather.Add(next)) next = stream.NextChunk();
    while (!gather.Empty()) {
      const auto pieces = gather.Pending();
      std::size_t pending = 0;
      for (const iovec& p : pieces) pending += p.iov_len;
      sent.mostPieces = std::max(sent.mostPieces, pieces.size());
      sent.mostBytes = std::max(sent.mostBytes, pending);
      std::size_t take = std::min(takes[std::min(turn++, takes.size() - 1)], pending);
      const std::size_t taken = take;
      for (const iovec& p : pieces) {
        const std::size_t n = std::min(take, p.iov_len);
        const auto* base = static_cast<const std::uint8_t*>(p.iov_base);
        sent.bytes.insert(sent.bytes.end(), base, base + n);
        take -= n;
        if (take == 0) break;
      }
      for (std::size_t size : gather.Consume(taken)) sent.chunkSizes.push_back(size);
    }
  }
  return sent;
}

TEST(ChunkGatherTest, WhateverTheKernelTakesTheBytesAndTheChunksComeOutInOrder) {
  const struct {
    std::size_t imageSize;
    std::vector<std::size_t> takes;
  } cases[] = {
      {0, {1}},
      {100, {7, 3}},  // the image ends inside the first segment
      {10'000, {1}},
      {10'000, {1460, 1452, 1451, 1453}},
      {1'000'000, {5000, 65536, 1, 777}},
      {1'000'000, {SIZE_MAX}},       // all at once
      {(9u << 20) + 5, {SIZE_MAX}},  // several gathers
      {(9u << 20) + 5, {200'000, 333'333}},
  };
  for (const auto& c : cases) {
    const auto image = ChunkedImage(c.imageSize);
    const std::string header = BuildUploadHeader("192.0.2.10", image.size(), "fw.bin");
    const Sent sent = SendThroughGathers(header, image, c.takes);
    std::vector<std::uint8_t> expected(header.begin(), header.end());
    expected.insert(expected.end(), image.begin(), image.end());
    expected.insert(expected.end(), UploadTrailer().begin(), UploadTrailer().end());
    EXPECT_TRUE(sent.bytes == expected) << c.imageSize << " bytes, first take " << c.takes[0];

    std::vector<std::size_t> chunkSizes;
    UploadStream stream(header, image);
    for (auto chunk = stream.Next(); !chunk.empty(); chunk = stream.Next()) chunkSizes.push_back(chunk.size());
    EXPECT_EQ(sent.chunkSizes, chunkSizes) << c.imageSize << " bytes, first take " << c.takes[0];

    EXPECT_LE(sent.mostBytes, ChunkGather::kMaxBytes) << c.imageSize;
    // Header, image and trailer: chunks next to each other in memory make one piece.
    EXPECT_LE(sent.mostPieces, 3u) << c.imageSize;
  }
}

TEST(ChunkGatherTest, AChunkIsReportedOnlyOnceItsLastByteIsTaken) {
  // The first segment holds 870 image bytes; the fourth chunk ends the image
  // and starts the trailer, and a fifth ends it.
  const auto image = ChunkedImage(870 + 1452 * 2 + 1430);
  const std::string header = BuildUploadHeader("192.0.2.10", image.size(), "fw.bin");
  ASSERT_EQ(header.size(), 590u);
  std::vector<std::size_t> chunkSizes;
  UploadStream reference(header, image);
  for (auto chunk = reference.Next(); !chunk.empty(); chunk = reference.Next()) chunkSizes.push_back(chunk.size());
  ASSERT_EQ(chunkSizes, (std::vector<std::size_t>{1460, 1452, 1452, 1452, 30}));

  UploadStream stream(header, image);
  ChunkGather gather;
  for (auto chunk = stream.NextChunk(); chunk.Size() > 0; chunk = stream.NextChunk()) ASSERT_TRUE(gather.Add(chunk));
  for (std::size_t size : chunkSizes) {
    EXPECT_TRUE(gather.Consume(size - 1).empty()) << "one byte short of " << size;
    const auto whole = gather.Consume(1);
    EXPECT_EQ(std::vector<std::size_t>(whole.begin(), whole.end()), std::vector<std::size_t>{size});
  }
  EXPECT_TRUE(gather.Empty());
}

TEST(ChunkGatherTest, AGatherStopsAtItsLimitsAndStartsAfreshOnceTaken) {
  // Contiguous chunks: the byte limit ends the gather.
  std::vector<std::uint8_t> bytes(8 << 20);
  ChunkGather gather;
  std::size_t added = 0;
  while (gather.Add({std::span(bytes).subspan(added * 1452, 1452), {}})) ++added;
  EXPECT_EQ(added, ChunkGather::kMaxBytes / 1452);
  EXPECT_EQ(gather.Pending().size(), 1u);
  EXPECT_EQ(gather.Consume(added * 1452).size(), added);
  EXPECT_TRUE(gather.Empty());
  EXPECT_TRUE(gather.Add({std::span(bytes).first(10), {}})) << "an emptied gather starts again";
  EXPECT_EQ(gather.Consume(10).size(), 1u);

  // Chunks apart from each other: the piece limit ends it.
  std::size_t pieces = 0;
  while (gather.Add({std::span(bytes).subspan(pieces * 20, 10), {}})) ++pieces;
  EXPECT_LE(gather.Pending().size(), ChunkGather::kMaxPieces);
  EXPECT_GE(gather.Pending().size(), ChunkGather::kMaxPieces - 2);
  EXPECT_EQ(gather.Pending().size(), pieces);
}

}  // namespace
}  // namespace norvane
