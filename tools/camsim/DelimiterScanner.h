// Finds a fixed delimiter (a form boundary) in a stream of bytes that arrive
// in pieces, handing on every byte before it as data. Bytes that might begin
// the delimiter are held back until the next piece shows whether they do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace norvane::camsim {

class DelimiterScanner {
 public:
  using DataSink = std::function<void(std::span<const std::uint8_t>)>;

  explicit DelimiterScanner(std::string delimiter);

  // Scans `bytes`, handing data to `sink`; stops right after a delimiter.
  // Returns how many bytes it used; Found() tells whether it stopped on one.
  std::size_t Scan(std::span<const std::uint8_t> bytes, const DataSink& sink);
  bool Found() const { return m_found; }

 private:
  std::span<const std::uint8_t> DelimiterPrefix(std::size_t length) const;

  std::string m_delimiter;
  // m_border[k]: the longest proper prefix of the first k delimiter bytes that
  // is also their suffix (where a held-back partial match may continue).
  std::vector<std::size_t> m_border;
  std::size_t m_matched = 0;
  bool m_found = false;
};

}  // namespace norvane::camsim
