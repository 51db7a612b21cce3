#include "base/CsvText.h"

#include <cstddef>
#include <optional>

#include "base/DisplayText.h"
#include "base/SpreadsheetCell.h"

namespace norvane {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvTextField(std::string_view text, CsvReader reader) {
  const std::string guarded = GuardSpreadsheetCell(text);
  return CsvField(reader == CsvReader::kTerminal ? EscapeForDisplay(guarded) : guarded);
}

namespace {

// Walks a CSV text one field at a time, counting lines for the error messages.
class CsvScanner {
 public:
  explicit CsvScanner(std::string_view text) : m_text(text) {}

  bool AtEnd() const { return m_at == m_text.size(); }
  bool AtComma() const { return !AtEnd() && m_text[m_at] == ','; }
  // The length of the line end at the cursor ("\n" or "\r\n"), 0 for none.
  std::size_t LineEndLength() const {
    if (m_text.substr(m_at, 1) == "\n") return 1;
    return m_text.substr(m_at, 2) == "\r\n" ? 2 : 0;
  }
  void SkipComma() { ++m_at; }
  void SkipLineEnd() {
    m_at += LineEndLength();
    ++m_line;
  }

  // The field at the cursor, which is left on what follows it.
  Result<std::string> Field() { return m_text.substr(m_at, 1) == "\"" ? QuotedField() : PlainField(); }

  Error Malformed(const std::string& what) const {
    return MakeError(ErrorCode::kMalformedFile, "Not a readable CSV file",
                     "line " + std::to_string(m_line) + ": " + what);
  }

 private:
  Result<std::string> PlainField() {
    std::string field;
    while (!AtEnd() && !AtComma() && LineEndLength() == 0) {
      if (m_text[m_at] == '"') return Malformed("a quote inside a field that is not quoted");
      field += m_text[m_at++];
    }
    return field;
  }

  Result<std::string> QuotedField() {
    const int opened = m_line;
    std::string field;
    for (++m_at; m_at < m_text.size(); ++m_at) {
      const char c = m_text[m_at];
      if (c == '"' && m_text.substr(m_at + 1, 1) != "\"") {
        ++m_at;
        if (!AtEnd() && !AtComma() && LineEndLength() == 0) return Malformed("text after a closing quote");
        return field;
      }
      if (c == '"') ++m_at;  // a doubled quote stands for one
      if (c == '\n') ++m_line;
      field += c;
    }
    m_line = opened;
    return Malformed("a quoted field is not closed");
  }

  std::string_view m_text;
  std::size_t m_at = 0;
  int m_line = 1;
};

}  // namespace

Result<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  CsvScanner scanner(text);
  std::vector<std::string> record;
  while (!scanner.AtEnd()) {
    Result<std::string> field = scanner.Field();
    if (!field) return field.GetError();
    record.push_back(std::move(field.Value()));
    if (scanner.AtComma()) {
      scanner.SkipComma();
      if (scanner.AtEnd())
        record.emplace_back();  // a comma last: an empty field after it
      else
        continue;
    } else {
      scanner.SkipLineEnd();
    }
    records.push_back(std::move(record));
    record.clear();
  }
  return records;
}

}  // namespace norvane
