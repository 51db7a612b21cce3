#include "discovery/CameraListReader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/CsvText.h"
#include "base/JsonDepth.h"
#include "base/MachineJson.h"
#include "discovery/CameraColumns.h"

namespace norvane {

namespace {

Error NotACameraList(std::string why) {
  return MakeError(ErrorCode::kMalformedFile, "Not a camera list", std::move(why));
}

// The keys of the listed columns, in their order.
std::vector<std::string> ListedKeys(std::span<const CameraColumn> columns) {
  std::vector<std::string> keys;
  for (const CameraColumn& column : columns) {
    if (IsListed(column)) keys.emplace_back(column.key);
  }
  return keys;
}

// Messages count cameras from 1, so index 0 is "camera 1".
std::string CameraName(std::size_t index) { return "camera " + std::to_string(index + 1); }

Result<std::string> ValueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // dump() writes these as bare text, such as 554 or true; a number with a fraction falls through
  // to the error below.
  if (value.is_number_integer() || value.is_boolean()) return value.dump();
  // An empty array passes this test too and gives an empty text.
  if (value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); })) {
    std::string joined;
    for (const auto& item : value) joined += (joined.empty() ? "" : ", ") + item.get<std::string>();
    return joined;
  }
  return NotACameraList("a value that is not a text, a whole number, a truth value or a list of names");
}

Result<ListedCamera> JsonCamera(const nlohmann::json& object, std::size_t index, const std::vector<std::string>& keys) {
  if (!object.is_object()) return NotACameraList(CameraName(index) + " is not an object");
  ListedCamera camera;
  for (const std::string& key : keys) {
    const auto value = object.find(key);
    if (value == object.end()) return NotACameraList(CameraName(index) + " has no field " + key);
    Result<std::string> text = ValueText(*value);
    if (!text) return NotACameraList(CameraName(index) + ", field " + key + ": " + text.GetError().context);
    camera[key] = std::move(text.Value());
  }
  // Lists written before the version was carried have none.
  const auto version = object.find(kJsonSchemaKey);
  if (version != object.end() && *version != kJsonSchemaVersion) {
    return NotACameraList(CameraName(index) + " is of another version (" + version->dump() + ")");
  }
  const std::size_t fields = keys.size() + (version != object.end() ? 1 : 0);
  if (object.size() != fields) return NotACameraList(CameraName(index) + " has fields not listed");
  return camera;
}

Result<std::vector<ListedCamera>> ReadJson(std::string_view text, const std::vector<std::string>& keys) {
  if (!JsonNestsWithin(text)) return NotACameraList(JsonTooDeepText());
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (list.is_discarded()) return NotACameraList("not valid JSON");
  if (!list.is_array()) return NotACameraList("not a list of cameras");
  std::vector<ListedCamera> cameras;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Result<ListedCamera> camera = JsonCamera(list[i], i, keys);
    if (!camera) return camera.GetError();
    cameras.push_back(std::move(camera.Value()));
  }
  return cameras;
}

Result<std::vector<ListedCamera>> ReadCsv(std::string_view text, const std::vector<std::string>& keys) {
  Result<std::vector<std::vector<std::string>>> records = ParseCsv(text);
  if (!records) return records.GetError();
  const auto& lines = records.Value();
  const bool headerIsTheFields = !lines.empty() && lines.front() == keys;
  if (!headerIsTheFields) return NotACameraList("the header is not the camera list's fields");
  std::vector<ListedCamera> cameras;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() != keys.size()) {
      return NotACameraList(CameraName(i - 1) + " has " + std::to_string(lines[i].size()) + " fields, not " +
                            std::to_string(keys.size()));
    }
    ListedCamera& camera = cameras.emplace_back();
    for (std::size_t f = 0; f < keys.size(); ++f) camera[keys[f]] = lines[i][f];
  }
  return cameras;
}

}  // namespace

Result<std::vector<ListedCamera>> ReadCameraList(std::string_view text, ListingFormat format,
                                                 std::span<const CameraColumn> columns) {
  switch (format) {
    case ListingFormat::Json: return ReadJson(text, ListedKeys(columns));
    case ListingFormat::Csv: return ReadCsv(text, ListedKeys(columns));
    case ListingFormat::Table: break;
  }
  return NotACameraList("an aligned table is for a person to read, not read back");
}

}  // namespace norvane
