// Chunks of an upload gathered for one sendmsg. TCP carries a byte stream, so
// the bytes on the wire are the same whether each chunk goes in a send of its
// own or many go in one system call; gathering them cuts the system calls a
// thousandfold. The pieces stay where they are (image, header, trailer):
// pieces that lie next to each other in memory become one, so the bytes of a
// whole gather are usually one or two pieces. As the kernel takes bytes, the
// gather tells which chunks it has now taken whole, in order, so progress
// still advances chunk by chunk.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <span>
#include <vector>

#include "update/UploadRequest.h"

namespace norvane {

class ChunkGather {
 public:
  static constexpr std::size_t kMaxPieces = 1024;    // IOV_MAX on Linux
  static constexpr std::size_t kMaxBytes = 4 << 20;  // what one system call is offered

  // Adds a chunk behind the others; false, adding nothing, when the gather
  // would pass kMaxBytes or kMaxPieces. An empty gather takes any chunk.
  bool Add(const UploadChunk& chunk);
  // True when every chunk added has been taken whole.
  bool Empty() const { return m_firstChunk == m_chunkEnds.size(); }

  // The bytes not yet taken, for sendmsg.
  std::span<const iovec> Pending() const { return std::span(m_pieces).subspan(m_firstPiece); }
  // The kernel took `bytes` more (at most what is pending). Returns the sizes
  // of the chunks that are now taken whole, in order; valid until the next Add.
  std::span<const std::size_t> Consume(std::size_t bytes);

 private:
  void AddPiece(std::span<const std::uint8_t> piece);
  void Clear();

  std::vector<iovec> m_pieces;
  std::size_t m_firstPiece = 0;          // the first piece not taken whole
  std::vector<std::size_t> m_chunkEnds;  // where each chunk ends, counted from the gather's start
  std::vector<std::size_t> m_chunkSizes;
  std::size_t m_firstChunk = 0;  // the first chunk not taken whole
  std::size_t m_bytes = 0;       // added
  std::size_t m_taken = 0;       // taken by the kernel
};

}  // namespace norvane
