// Cameras never confirm a settings command, so a burst repeats it five times
// at 200 ms intervals and then rescans to find out what took. There are five
// bursts, each with its own timer: IP change, Auto-IP, DHCP, MAC change, and
// the commands of an addressing plan (each camera its own).
#pragma once

#include <optional>
#include <vector>

#include "base/Result.h"
#include "base/Signal.h"
#include "commands/ListOperations.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "ports/EventLoop.h"
#include "res/ControlIds.h"

namespace norvane {

inline constexpr int COMMAND_SEND_COUNT = 5;  // sending ticks of every settings burst

enum class SelectMode;

// What an IP-change burst sends.
struct IpChange {
  CameraPacket packet;  // the dialog's record: the first camera's, with the new settings
  int count = 0;        // cameras selected when the dialog was asked
  bool continuous = false;
  // Several cameras get the dialog's gateway, which the operator sees there. A
  // front end that shows no dialog sets this so that each camera keeps the
  // gateway its own record carries instead.
  bool keepOwnGateways = false;
};

// The record camera `k` (counted from 0 in the selection's order) is sent by
// `change`, given its own record `camera`: one camera gets the dialog's record
// as it stands; of several, each keeps its own record with the new address
// (the next fourth octet for each when `continuous`) and the dialog's gateway
// unless `keepOwnGateways`.
CameraPacket IpChangeRecord(const IpChange& change, const CameraPacket& camera, int k);

class CommandBursts {
 public:
  CommandBursts(EventLoop& loop, CameraTransport& transport, CameraTable& table, ListOperations& listOps)
      : m_loop(loop), m_transport(transport), m_table(table), m_listOps(listOps) {}
  ~CommandBursts() { StopAll(); }
  CommandBursts(const CommandBursts&) = delete;
  CommandBursts& operator=(const CommandBursts&) = delete;

  // Each starts its burst, or starts a running one again from its first tick.
  void StartIpChange(const IpChange& change);
  void StartModeChange(SelectMode mode);  // sends Choices() of that mode
  void StartMacChange(const CameraPacket& packet);
  // Sends each of these ready-made command datagrams on every tick.
  void StartCommands(std::vector<CameraPacket> commands);

  // One tick of a burst's timer; false when `timerId` is no burst's.
  bool OnTimer(int timerId);
  bool IsRunning(int timerId) const;
  // Whether any burst is still sending.
  bool AnyRunning() const;
  void StopAll();

  // Sends the IP change once to each selected row; false when there is no
  // datagram to send. One camera gets the dialog's record; several get each
  // their own record with the new address (consecutive fourth octets when
  // asked, without carry) and the dialog's gateway.
  bool SendIpChange(int count, bool continuous, const CameraPacket* packet, bool keepOwnGateways = false);

  // What the mode bursts switch to; the camera listed last sets it, the mode dialog changes it.
  ModeChoices& Choices() { return m_choices; }
  const ModeChoices& Choices() const { return m_choices; }
  // The datagrams of the running IP-change and MAC-change bursts, if any.
  const std::optional<IpChange>& IpCommand() const { return m_ipChange; }
  const std::optional<CameraPacket>& MacCommand() const { return m_macCommand; }

  struct Events {
    Signal<> ended;               // a burst has sent its five: a scan follows, to find out what took
    Signal<const Error&> failed;  // a datagram could not be sent
  };
  Events events;

 private:
  struct Burst {
    int timerId;
    EventLoop::TimerHandle handle = 0;
    int ticks = 0;
  };

  Burst* Find(int timerId);
  const Burst* Find(int timerId) const;
  void Start(Burst& burst);
  void Stop(Burst& burst);
  void Tick(Burst& burst);
  void End(Burst& burst);

  EventLoop& m_loop;
  CameraTransport& m_transport;
  CameraTable& m_table;
  ListOperations& m_listOps;

  Burst m_ipChangeBurst{TIMER_IP_CHANGE};
  Burst m_autoIpBurst{TIMER_AUTO_IP};
  Burst m_dhcpBurst{TIMER_DHCP};
  Burst m_macBurst{TIMER_MAC_CHANGE};
  Burst m_planBurst{TIMER_PLAN};
  ModeChoices m_choices;
  // Each burst that needs one keeps its own datagram, so neither can send or
  // release the other's.
  std::optional<IpChange> m_ipChange;
  std::optional<CameraPacket> m_macCommand;
  std::vector<CameraPacket> m_commands;
};

}  // namespace norvane
