#include "DatagramLog.h"

#include <nlohmann/json.hpp>

#include "HexText.h"
#include "discovery/CameraText.h"

namespace norvane::camsim {

DatagramLog::DatagramLog(const std::string& path) : m_file(std::fopen(path.c_str(), "a")) {}

DatagramLog::~DatagramLog() {
  if (m_file != nullptr) std::fclose(m_file);
}

void DatagramLog::Write(std::span<const std::uint8_t> datagram, const std::string& from, const DatagramOutcome& outcome,
                        const CameraFleet& fleet, double elapsedMs) {
  if (m_file == nullptr) return;
  nlohmann::json line = {{"t_ms", elapsedMs}, {"from", from}, {"length", datagram.size()}, {"action", outcome.action}};
  if (auto record = AcceptDatagram(datagram)) {
    line["opcode"] = record->opcode();
    line["op_flag"] = record->Get(fields::opFlag);
    line["mac"] = FormatMacLower(record->Get(fields::macAddr));
  }
  if (outcome.action == "search") {
    line["answered"] = outcome.cameras.size();
  } else {
    nlohmann::json taken = nlohmann::json::array();
    nlohmann::json numbers = nlohmann::json::array();
    // After a MAC change the camera reports its new address; the datagram's own mac is logged above.
    for (std::size_t i : outcome.cameras) {
      taken.push_back(FormatMacLower(fleet.At(i).Mac()));
      numbers.push_back(i + 1);  // clones share a MAC address: their numbers tell them apart
    }
    line["cameras"] = std::move(taken);
    line["camera_numbers"] = std::move(numbers);
  }
  line["hex"] = HexLower(datagram);
  WriteLine(line.dump());
}

void DatagramLog::WriteLine(const std::string& json) {
  if (m_file == nullptr) return;
  // Flushed at once: tests read the log as soon as the simulator has answered.
  const std::string text = json + "\n";
  std::fwrite(text.data(), 1, text.size(), m_file);
  std::fflush(m_file);
}

}  // namespace norvane::camsim
