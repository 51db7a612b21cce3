// What a watch tells between one scan and the next: cameras that appeared,
// went (after missing a number of scans in a row, so one lost answer is not an
// alarm), moved to another address, changed a setting, or raised or cleared a
// health flag. A camera is its MAC address with the address it answered from.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "inventory/Inventory.h"

namespace norvane {

enum class WatchEventKind { kAppeared, kGone, kMoved, kChanged, kFlagRaised, kFlagCleared };
// "appeared", "gone", "moved", "changed", "flag-raised", "flag-cleared".
const char* ToString(WatchEventKind kind);

struct WatchEvent {
  WatchEventKind kind = WatchEventKind::kAppeared;
  std::string mac;
  std::string ip;         // the address it answers from (gone: answered from)
  std::string interface;  // where it answered (appeared, moved)
  std::string from;       // moved: the address it answered from before
  std::string field;      // changed: the setting; flag-*: the flag
  std::string before, after;
  InventoryTime lastSeen = 0;                 // gone
  std::map<std::string, std::string> values;  // appeared: its settings
};

class CameraWatch {
 public:
  // A camera is gone once it has missed `goneAfter` scans in a row (at least 1).
  explicit CameraWatch(int goneAfter);

  // What was known before the first scan (the inventory's latest scan), so a
  // restarted watch does not tell every camera as new.
  void Remember(const std::vector<InventoryCamera>& known);
  // The events of one whole scan taken at `at`: those of the cameras that
  // answered, in the order of their MAC addresses, then the cameras gone.
  std::vector<WatchEvent> Scan(const std::vector<SeenCamera>& seen, InventoryTime at);

  // Cameras told gone that have not come back.
  std::size_t GoneCount() const { return m_gone.size(); }

 private:
  using Key = std::pair<std::string, std::string>;  // MAC, address
  struct Tracked {
    std::string interface;
    std::map<std::string, std::string> values;
    InventoryTime lastSeen = 0;
    int missed = 0;
  };
  static void CompareValues(const Key& key, const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after, std::vector<WatchEvent>& events);

  int m_goneAfter;
  std::map<Key, Tracked> m_present;  // seen, or missed fewer scans than m_goneAfter
  std::set<Key> m_gone;
};

}  // namespace norvane
