/*
 * Turns successive scans into events by holding each one against the state the scans before it
 * left behind. Remember fills that state without telling anything, so it belongs before the first
 * Scan. Scan then tells new flooding sources, matches the answering cameras with the known ones,
 * and lastly counts the misses of the silent ones. CompareValues finds the setting and flag
 * differences for cameras that stayed or moved.
 */
#include "inventory/CameraWatch.h"

#include <algorithm>

#include "discovery/CameraListing.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

constexpr const char* kFlagsField = "flags";

WatchEvent EventOf(WatchEventKind kind, const std::pair<std::string, std::string>& camera) {
  WatchEvent event;
  event.kind = kind;
  event.mac = camera.first;
  event.ip = camera.second;
  return event;
}

// A missing field reads as empty, so a setting that goes from absent to empty is no change.
std::string ValueOf(const std::map<std::string, std::string>& values, const std::string& field) {
  const auto it = values.find(field);
  return it == values.end() ? std::string() : it->second;
}

}  // namespace

const char* ToString(WatchEventKind kind) {
  switch (kind) {
    case WatchEventKind::kAppeared: return "appeared";
    case WatchEventKind::kGone: return "gone";
    case WatchEventKind::kMoved: return "moved";
    case WatchEventKind::kChanged: return "changed";
    case WatchEventKind::kFlagRaised: return "flag-raised";
    case WatchEventKind::kFlagCleared: return "flag-cleared";
    case WatchEventKind::kFloodingSource: return "flooding-source";
  }
  return "changed";
}

CameraWatch::CameraWatch(int goneAfter) : m_goneAfter(std::max(goneAfter, 1)) {}

void CameraWatch::Remember(const std::vector<InventoryCamera>& known) {
  for (const InventoryCamera& camera : known) {
    // The miss count starts at 0: a camera that went silent before the restart still gets the full
    // m_goneAfter scans.
    m_present[{camera.mac, camera.source}] = Tracked{camera.interface, camera.values, camera.lastSeen, 0};
  }
}

void CameraWatch::CompareValues(const Key& key, const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after, std::vector<WatchEvent>& events) {
  // The union of both sides' fields, so a setting that was dropped is told as well as one that is
  // new.
  std::set<std::string> fields;
  for (const auto& [field, value] : before) fields.insert(field);
  for (const auto& [field, value] : after) fields.insert(field);
  for (const std::string& field : fields) {
    const std::string old = ValueOf(before, field), now = ValueOf(after, field);
    if (old == now) continue;
    if (field != kFlagsField) {
      WatchEvent changed = EventOf(WatchEventKind::kChanged, key);
      changed.field = field;
      changed.before = old;
      changed.after = now;
      events.push_back(std::move(changed));
      continue;
    }
    // A flag is told by itself: an alert follows one flag, not the list.
    const std::vector<std::string> wasList = ListingFlagNames(old), isList = ListingFlagNames(now);
    // Compared as sets, so order and repeats do not matter: from {x, y} to {y, z} tells z raised,
    // then x cleared.
    const std::set<std::string> was(wasList.begin(), wasList.end()), is(isList.begin(), isList.end());
    for (const std::string& flag : is) {
      if (was.count(flag) == 0) {
        WatchEvent raised = EventOf(WatchEventKind::kFlagRaised, key);
        raised.field = flag;
        events.push_back(std::move(raised));
      }
    }
    for (const std::string& flag : was) {
      if (is.count(flag) == 0) {
        WatchEvent cleared = EventOf(WatchEventKind::kFlagCleared, key);
        cleared.field = flag;
        events.push_back(std::move(cleared));
      }
    }
  }
}

std::vector<WatchEvent> CameraWatch::Scan(const std::vector<SeenCamera>& seen, InventoryTime at,
                                          const std::vector<FloodingSource>& floods) {
  std::vector<WatchEvent> events;
  // Told when it begins, not again while it goes on scan after scan.
  std::set<std::uint32_t> flooding;
  for (const FloodingSource& flood : floods) {
    std::uint32_t key = 0;
    // Packs the octets into one number, first octet highest: 1, 2, 3, 4 give 0x01020304.
    for (std::uint8_t b : flood.source) key = (key << 8) | b;
    flooding.insert(key);
    if (m_flooding.count(key) != 0) continue;
    WatchEvent event;
    event.kind = WatchEventKind::kFloodingSource;
    event.ip = FormatIpAddr(flood.source);
    event.flood = flood;
    events.push_back(std::move(event));
  }
  // Replaced whole, not merged: a source that pauses for one scan is told again when it resumes.
  m_flooding = std::move(flooding);
  std::map<Key, const SeenCamera*> answered;
  // emplace keeps the first entry when a scan lists the same MAC and address twice.
  for (const SeenCamera& camera : seen) answered.emplace(Key{camera.mac, camera.source}, &camera);

  // The known cameras silent this time, by MAC address: one of them that
  // answers from a new address has moved there rather than appeared.
  std::map<std::string, std::vector<Key>> silent;
  for (const auto& [key, tracked] : m_present) {
    if (answered.count(key) == 0) silent[key.first].push_back(key);
  }

  for (const auto& [key, camera] : answered) {
    const auto known = m_present.find(key);
    if (known != m_present.end()) {
      CompareValues(key, known->second.values, camera->values, events);
      known->second = Tracked{camera->interface, camera->values, at, 0};
      continue;
    }
    // A camera known at A that answers only from B has A in this list, so it moved. If it answers
    // from both, A is not silent and B is told as appeared.
    std::vector<Key>& left = silent[key.first];
    if (!left.empty()) {
      const Key old = left.front();
      // Each silent address accounts for one move only; a further new address of the same MAC
      // takes the next one or appears.
      left.erase(left.begin());
      WatchEvent moved = EventOf(WatchEventKind::kMoved, key);
      moved.interface = camera->interface;
      moved.from = old.second;
      events.push_back(std::move(moved));
      CompareValues(key, m_present[old].values, camera->values, events);
      // Erased only after its values were compared, and before the loop below, which would
      // otherwise count the old address as missed.
      m_present.erase(old);
    } else {
      WatchEvent appeared = EventOf(WatchEventKind::kAppeared, key);
      appeared.interface = camera->interface;
      appeared.values = camera->values;
      events.push_back(std::move(appeared));
    }
    // The set and the deque must hold the same keys; the linear search of the deque runs only for
    // a camera that was told gone.
    if (m_gone.erase(key) != 0) std::erase(m_goneOrder, key);
    m_present[key] = Tracked{camera->interface, camera->values, at, 0};
  }

  for (auto it = m_present.begin(); it != m_present.end();) {
    Tracked& tracked = it->second;
    // An answering camera skips the increment. With m_goneAfter 3, misses 1 and 2 keep the camera
    // and the third tells it gone.
    if (answered.count(it->first) != 0 || ++tracked.missed < m_goneAfter) {
      ++it;
      continue;
    }
    WatchEvent gone = EventOf(WatchEventKind::kGone, it->first);
    gone.interface = tracked.interface;
    gone.lastSeen = tracked.lastSeen;
    events.push_back(std::move(gone));
    if (m_gone.insert(it->first).second) m_goneOrder.push_back(it->first);
    it = m_present.erase(it);
  }
  while (m_gone.size() > kRememberedGone) {
    m_gone.erase(m_goneOrder.front());
    m_goneOrder.pop_front();
  }
  return events;
}

}  // namespace norvane
