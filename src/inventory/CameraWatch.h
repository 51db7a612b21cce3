// What a watch tells between one scan and the next: cameras that appeared,
// went (after missing a number of scans in a row, so one lost answer is not an
// alarm), moved to another address, changed a setting, or raised or cleared a
// health flag. A camera is its MAC address with the address it answered from.
// An address that answers for more MAC addresses than cameras do is no camera
// at all: it is told once, as a flooding source, while it goes on.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "discovery/FloodingSources.h"
#include "inventory/Inventory.h"

namespace norvane {

enum class WatchEventKind { kAppeared, kGone, kMoved, kChanged, kFlagRaised, kFlagCleared, kFloodingSource };
// "appeared", "gone", "moved", "changed", "flag-raised", "flag-cleared",
// "flooding-source".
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
  FloodingSource flood;                       // flooding-source: the address and its MAC addresses
};

class CameraWatch {
 public:
  // A camera is gone once it has missed `goneAfter` scans in a row (at least 1).
  explicit CameraWatch(int goneAfter);

  // What was known before the first scan (the inventory's latest scan), so a
  // restarted watch does not tell every camera as new.
  void Remember(const std::vector<InventoryCamera>& known);
  // The events of one whole scan taken at `at`: a flooding source that began
  // to flood since the last scan, then those of the cameras that answered, in
  // the order of their MAC addresses, then the cameras gone.
  std::vector<WatchEvent> Scan(const std::vector<SeenCamera>& seen, InventoryTime at,
                               const std::vector<FloodingSource>& floods = {});

  // Cameras told gone that have not come back (of the latest kRememberedGone).
  std::size_t GoneCount() const { return m_gone.size(); }
  // Cameras gone that a watch remembers, so that a flood of made-up cameras
  // from many addresses, each told gone in its turn, cannot grow it without end.
  static constexpr std::size_t kRememberedGone = 20'000;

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
  std::deque<Key> m_goneOrder;         // m_gone's, oldest first, for forgetting
  std::set<std::uint32_t> m_flooding;  // the addresses that flooded in the latest scan
};

}  // namespace norvane
