#include "DelimiterScanner.h"

#include <cstring>

namespace norvane::camsim {

DelimiterScanner::DelimiterScanner(std::string delimiter)
    : m_delimiter(std::move(delimiter)), m_border(m_delimiter.size() + 1, 0) {
  for (std::size_t k = 2; k <= m_delimiter.size(); ++k) {
    std::size_t b = m_border[k - 1];
    while (b > 0 && m_delimiter[b] != m_delimiter[k - 1]) b = m_border[b];
    if (m_delimiter[b] == m_delimiter[k - 1]) ++b;
    m_border[k] = b;
  }
}

std::span<const std::uint8_t> DelimiterScanner::DelimiterPrefix(std::size_t length) const {
  return {reinterpret_cast<const std::uint8_t*>(m_delimiter.data()), length};
}

std::size_t DelimiterScanner::Scan(std::span<const std::uint8_t> bytes, const DataSink& sink) {
  m_found = false;
  const auto first = static_cast<std::uint8_t>(m_delimiter[0]);
  std::size_t i = 0;
  std::size_t plainFrom = 0;  // bytes[plainFrom, i) are data not yet handed on
  while (i < bytes.size()) {
    if (m_matched == 0) {
      // The common case: skip straight to the next byte that could start a delimiter.
      const void* hit = std::memchr(bytes.data() + i, first, bytes.size() - i);
      if (hit == nullptr) {
        i = bytes.size();
        break;
      }
      i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data());
      if (i > plainFrom) sink(bytes.subspan(plainFrom, i - plainFrom));
    } else if (bytes[i] != static_cast<std::uint8_t>(m_delimiter[m_matched])) {
      // The held-back bytes were data, except the part that may still start a delimiter.
      const std::size_t keep = m_border[m_matched];
      sink(DelimiterPrefix(m_matched - keep));
      m_matched = keep;
      plainFrom = i;
      continue;
    }
    ++m_matched;
    plainFrom = ++i;
    if (m_matched == m_delimiter.size()) {
      m_matched = 0;
      m_found = true;
      return i;
    }
  }
  if (i > plainFrom) sink(bytes.subspan(plainFrom, i - plainFrom));
  return i;
}

}  // namespace norvane::camsim
