// One event, any number of listeners. Connect returns a Connection that ends
// the listening when it goes, so a listener that is destroyed first is never
// called. Listeners run in the order they connected, on the thread that emits
// (the user-interface thread, for everything in the core); a listener may
// connect or disconnect others while it runs: those connected during an
// emission are first called by the next one, those disconnected are not
// called again.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace norvane {

class Connection;

namespace detail {
struct SlotState {
  bool connected = true;
};
}  // namespace detail

// Ends one listener's connection when it goes; movable, not copyable.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::SlotState> slot) : m_slot(std::move(slot)) {}
  Connection(Connection&& other) noexcept = default;
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      m_slot = std::move(other.m_slot);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (const auto slot = m_slot.lock()) slot->connected = false;
    m_slot.reset();
  }
  bool Connected() const {
    const auto slot = m_slot.lock();
    return slot && slot->connected;
  }

 private:
  std::weak_ptr<detail::SlotState> m_slot;
};

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Connection Connect(Slot slot) {
    auto entry = std::make_shared<Entry>();
    entry->slot = std::move(slot);
    m_entries.push_back(entry);
    return Connection(std::shared_ptr<detail::SlotState>(entry, &entry->state));
  }

  // Calls every listener connected when the emission starts and still connected when its turn comes.
  // The arguments go by reference: a scan emits one event per reply.
  void Emit(const Args&... args) const {
    std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) { return !e->state.connected; });
    if (m_entries.empty()) return;
    if (m_entries.size() == 1) {  // the usual case, without copying the list
      const std::shared_ptr<Entry> only = m_entries.front();
      only->slot(args...);
      return;
    }
    const std::vector<std::shared_ptr<Entry>> listening = m_entries;
    for (const std::shared_ptr<Entry>& entry : listening) {
      if (entry->state.connected) entry->slot(args...);
    }
  }

  bool Empty() const {
    for (const auto& entry : m_entries) {
      if (entry->state.connected) return false;
    }
    return true;
  }

 private:
  struct Entry {
    detail::SlotState state;
    Slot slot;
  };
  mutable std::vector<std::shared_ptr<Entry>> m_entries;
};

// The connections of one listener, ended together when it goes.
class Connections {
 public:
  void Add(Connection connection) { m_connections.push_back(std::move(connection)); }
  Connections& operator+=(Connection connection) {
    Add(std::move(connection));
    return *this;
  }
  void Clear() { m_connections.clear(); }

 private:
  std::vector<Connection> m_connections;
};

}  // namespace norvane
