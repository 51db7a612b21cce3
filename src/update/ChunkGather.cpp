/*
 * Builds the piece list for sendmsg and keeps count of what the kernel took. Add appends pieces
 * and records where each chunk ends; Consume moves through pieces and chunks separately. Taken
 * entries stay in place until an Add finds all chunks taken and clears everything.
 */
#include "update/ChunkGather.h"

namespace norvane {

bool ChunkGather::Add(const UploadChunk& chunk) {
  if (Empty()) Clear();
  // A chunk adds at most two pieces.
  const bool fits = m_bytes + chunk.Size() <= kMaxBytes && m_pieces.size() + 2 <= kMaxPieces;
  if (!fits && !m_chunkEnds.empty()) return false;
  AddPiece(chunk.first);
  AddPiece(chunk.second);
  m_bytes += chunk.Size();
  m_chunkEnds.push_back(m_bytes);
  m_chunkSizes.push_back(chunk.Size());
  return true;
}

void ChunkGather::AddPiece(std::span<const std::uint8_t> piece) {
  if (piece.empty()) return;
  // A piece already taken is never extended: Pending starts behind it, so the added bytes would
  // not be sent.
  if (m_pieces.size() > m_firstPiece) {
    iovec& last = m_pieces.back();
    if (static_cast<const std::uint8_t*>(last.iov_base) + last.iov_len == piece.data()) {
      last.iov_len += piece.size();  // the same bytes, in one piece
      return;
    }
  }
  // sendmsg only reads the pieces; iovec has no const form.
  m_pieces.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
}

std::span<const std::size_t> ChunkGather::Consume(std::size_t bytes) {
  m_taken += bytes;
  while (bytes > 0 && m_firstPiece < m_pieces.size()) {
    iovec& piece = m_pieces[m_firstPiece];
    if (bytes < piece.iov_len) {
      piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + bytes;
      piece.iov_len -= bytes;
      break;
    }
    bytes -= piece.iov_len;
    ++m_firstPiece;
  }
  // With chunks of 100 and 50 bytes, Consume(120) returns {100} and a following Consume(30)
  // returns {50}.
  const std::size_t first = m_firstChunk;
  while (m_firstChunk < m_chunkEnds.size() && m_chunkEnds[m_firstChunk] <= m_taken) ++m_firstChunk;
  return std::span(m_chunkSizes).subspan(first, m_firstChunk - first);
}

void ChunkGather::Clear() {
  m_pieces.clear();
  m_chunkEnds.clear();
  m_chunkSizes.clear();
  m_firstPiece = m_firstChunk = m_bytes = m_taken = 0;
}

}  // namespace norvane
