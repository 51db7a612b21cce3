// The camera operations, for the window and for scripts alike: each takes the
// cameras and the settings, runs the same logic as the window's buttons (the
// same datagrams, bursts and uploads) and returns what came of it. The window
// asks its dialogs first and acts on the rows the operator selected; a script
// names the cameras by MAC address and can then wait for the commands to end
// and check each camera by new searches.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/Signal.h"
#include "commands/AddressingPlan.h"
#include "commands/CommandBursts.h"
#include "commands/ListOperations.h"
#include "dialogs/SelectDlg.h"
#include "discovery/CameraTable.h"
#include "discovery/ScanCycle.h"
#include "ports/EventLoop.h"
#include "session/AnswerWitness.h"
#include "session/RestartWatch.h"
#include "session/Rollout.h"
#include "session/ScanControl.h"
#include "update/FirmwareImage.h"
#include "update/UpdateBatch.h"

namespace norvane {

// What a check found of one camera: a new search shows it as the command left
// it (a firmware update: it reached "Finish"), or not within the time given,
// or another address answered for it meanwhile, so nothing can be said.
enum class Verdict { kVerified, kNotVerified, kDisputed };
std::string_view ToString(Verdict verdict);

struct CameraOutcome {
  MacBytes mac;
  Verdict verdict;
  // How many cameras answered with this MAC address when the command went
  // out; with more than one, every one of them had to show the result.
  int clones = 1;
  // Every address that answered for the camera after the command, in order.
  std::vector<Ipv4Octets> answeredFrom;
};

// New IP settings for cameras named in order.
struct IpSettings {
  Ipv4Octets address{};  // the first camera's; the next ones count up with `consecutive`
  bool consecutive = false;
  // Given to every camera; without it each camera keeps its own.
  std::optional<Ipv4Octets> gateway;
  // One camera only; without them the camera keeps its own.
  std::optional<Ipv4Octets> mask, dns1, dns2;
};

// An addressing plan's file, by its path and the SHA-256 of its text.
struct PlanFile {
  std::string path, sha256;
};

// How long a script verifies a command unless told otherwise; the window
// gives restarting cameras as long to answer again.
inline constexpr std::chrono::seconds kDefaultVerifyTime{10};

// A command that was sent: the cameras it went to and, for each, how a new
// search shows that the camera took it.
struct SentCommand {
  using Check = std::function<bool(const CameraTable& table)>;
  std::vector<MacBytes> cameras;
  std::vector<Check> checks;  // one per camera
  std::vector<int> clones;    // one per camera: how many answered with its MAC address
  // One per camera: the MAC address it answers with once it took the command
  // (a MAC change's new one; otherwise its own).
  std::vector<MacBytes> answersAs;
  // Who answered for each camera since the command went out (both MAC
  // addresses of a MAC change); the operations feed it every reply for as long
  // as the command is kept.
  std::shared_ptr<AnswerWitness> witness;
  // What the audit trail tells of it: the command's name ("set-ip", "dhcp",
  // "auto-ip", "set-mac", "reboot", "factory", "apply", "update") and, one per
  // camera, its row when the command went out and the settings asked of it
  // (the keys of the camera list: ip, netmask, gateway, dhcp...).
  std::string action;
  std::vector<std::optional<CameraRow>> rowsBefore;
  std::vector<std::map<std::string, std::string>> requests;
  // An update's image; an addressing plan's file and its SHA-256, when the
  // front end read one.
  std::shared_ptr<const FirmwareImage> image;
  std::string planFile, planSha256;

  // Whether another address answered for camera `i`, and which addresses did.
  bool Disputed(std::size_t i) const;
  std::vector<Ipv4Octets> AnsweredFrom(std::size_t i) const;
};

class CameraOperations {
 public:
  struct Owners {
    EventLoop& loop;
    CameraTable& table;
    ScanCycle& scan;
    ScanControl& scans;
    ListOperations& listOps;
    CommandBursts& bursts;
    UpdateBatch& batch;
    Rollout& rollout;
  };
  explicit CameraOperations(Owners owners);

  // Each camera's outcome of a verified command, as Verify judged it (before
  // Verify returns): camera `index` of the command.
  Signal<const SentCommand&, std::size_t, const CameraOutcome&> judged;

  // --- On the selected rows, as the window has them ---

  // Refused while a selected camera has DHCP on.
  Status CanChangeIp() const;
  // An IP change of the selected cameras with the settings in `change`.
  Status StartIpChange(const IpChange& change);
  // DHCP or Auto-IP on or off for the selected cameras.
  Status StartModeChange(SelectMode mode, bool on);
  // A new MAC address (the command record's newMacAddr) for the one selected camera.
  Status StartMacChange(const CameraPacket& command);
  // Reboot or factory reset (`op`) of the selected cameras: sent, their rows
  // removed, and a scan started (or a running one stopped) to list them anew.
  // An error when that scan could not start (the command has gone out).
  Status RestartSelected(ListOp op);
  // --- The checks before a settings command is sent ---

  // This computer's own IPv4 addresses, none of which a camera may be given;
  // read from its interfaces unless a test gives its own.
  std::function<std::vector<Ipv4Octets>()> ownAddresses;
  // One line per finding of CheckIpChange for the selected cameras.
  std::vector<std::string> IpChangeFindings(const IpChange& change) const;
  // One line per finding of CheckMacChange for the command record's new MAC address.
  std::vector<std::string> MacChangeFindings(const CameraPacket& command) const;

  // --- How each selected camera shows that it took a command ---
  // One check per MAC address among the selected rows, in row order, made
  // before the command goes out: the window marks its rows by them, a script
  // verifies by them.

  // The new address and gateway, as the burst gives them to each camera.
  SentCommand IpChangeChecks(const IpChange& change) const;
  // The mode's flag in the new state.
  SentCommand ModeChecks(SelectMode mode, bool on) const;
  // Answers with the command record's new MAC address, and the old one is gone.
  SentCommand MacChangeChecks(const CameraPacket& command) const;
  // A restart (reboot or factory reset, `op`), by the run time a camera
  // reports or, reporting none, by its going silent and answering again;
  // watching starts now, for the replies that follow (OnReplyReceived), and
  // lasts until the next restart's checks. A rebooted camera must answer from
  // its own address; one reset to its factory settings may come back at another.
  SentCommand RestartChecks(ListOp op = ListOp::kReboot);

  // --- On cameras named by MAC address, for scripts ---

  // Searches until `enough()` holds, the scan's own end, or `limit`; returns
  // once the receive side has closed: the scan's closing second after, or,
  // when `enough()` ended it and `closing` is given, that long after.
  Status Search(std::chrono::milliseconds limit, const std::function<bool()>& enough,
                std::optional<std::chrono::milliseconds> closing = std::nullopt);
  // Searches until `count` cameras have answered a search of this run and,
  // as Find does, one more search has gone out (and a second address
  // answering with a listed camera's MAC address has shown a move or a
  // clone), then closes at once; or until `stop()` holds, the scan's own end,
  // or `limit`. Returns once the receive side has closed; whether the count
  // answered.
  Result<bool> SearchFor(int count, std::chrono::milliseconds limit, const std::function<bool()>& stop);
  // Searches until every camera of `macs` has answered a search of this run
  // and one more search has gone out, so that a clone answering a little later
  // is heard (and, when a second address answered with its MAC address, until it is
  // clear whether the camera moved or has a clone); returns those that did
  // not answer, or the error when the search could not start.
  Result<std::vector<MacBytes>> Find(const std::vector<MacBytes>& macs, std::chrono::milliseconds limit);
  // Whether any reply arrived in the last search.
  bool ReplySeen() const { return m_owners.scan.ReplySeen(); }
  // New cameras the full table did not list, and records that answered no
  // search and did not fit their room, since the program started.
  long CamerasDropped() const { return m_owners.scan.CamerasDropped(); }
  long UnansweredDropped() const { return m_owners.scan.UnansweredDropped(); }
  // The addresses that answered the latest scan for more MAC addresses than cameras do.
  std::vector<FloodingSource> Floods() const { return m_owners.scan.Floods(); }
  // The listed row of a camera, or nullptr.
  const CameraRow* Row(const MacBytes& mac) const;
  const CameraTable& Table() const { return m_owners.table; }
  // Selects exactly these listed cameras and puts their rows first, in this
  // order, so that consecutive addresses follow the order they were named in.
  // Of cameras sharing one MAC address only the first is selected: one
  // datagram reaches them all.
  void Select(const std::vector<MacBytes>& macs);

  // Refused when more than one listed camera answers with a MAC address of
  // `macs` (or a second address answered and it is not yet clear whether the
  // camera moved): a command addressed by MAC reaches every one of them. The
  // error names every address answering with each such MAC address.
  Status RefuseClones(const std::vector<MacBytes>& macs) const;

  // Unless `force`, refused with every finding of the checks before sending
  // (IpChangeFindings: an address in use or of this computer, a range past
  // .255, a subnet's network or broadcast address (for the camera or its
  // gateway), an unusable mask, gateway or DNS server, a camera leaving its
  // interface's subnet), one per line, and nothing is sent.
  Result<SentCommand> SetIp(const std::vector<MacBytes>& macs, const IpSettings& settings, bool force = false);
  Result<SentCommand> SetMode(const std::vector<MacBytes>& macs, SelectMode mode, bool on);
  // Unless `force`, refused the same way with the findings of MacChangeFindings.
  Result<SentCommand> SetMac(const MacBytes& mac, const MacBytes& newMac, bool force = false);
  // Reboot or factory reset; a camera counts as restarted by the run time it
  // reports, or, reporting none, by going silent and answering again.
  Result<SentCommand> Restart(const std::vector<MacBytes>& macs, ListOp op);
  // --- Dry runs: the checks of the commands above, with nothing sent ---

  // What SetIp would send, after the same checks (the cameras are selected as
  // SetIp selects them): each selected camera's record as IpChangeRecord
  // gives it, in row order.
  Result<std::vector<CameraPacket>> PlanIpChange(const std::vector<MacBytes>& macs, const IpSettings& settings,
                                                 bool force = false);
  // The command record SetMac would send, after the same checks.
  Result<CameraPacket> CheckedMacChange(const MacBytes& mac, const MacBytes& newMac, bool force = false) const;
  // Whether Update would start a batch of these cameras (the image aside).
  [[nodiscard]] Status CanUpdate(const std::vector<MacBytes>& macs);

  // --- An addressing plan ---

  // Everything the operator should know before the plan is sent: what
  // CheckAddressingPlan finds against the listed cameras and this computer's
  // addresses, and each MAC address of the plan that several listed cameras
  // answer with (a command by MAC address reaches every one of them).
  std::vector<std::string> PlanFindings(const std::vector<PlanLine>& plan) const;
  // Sends the lines' listed cameras their planned settings in one burst (a
  // line whose camera has them already sends nothing). Each line's camera is
  // checked by an answer from its planned address showing every planned
  // setting (with DHCP on, from any address the camera may take). Lines
  // whose camera is not listed are left out of the command.
  // `file`: the plan's file and the SHA-256 of its text, for the audit trail.
  Result<SentCommand> ApplyPlan(const std::vector<PlanLine>& lines, const PlanFile& file = {});

  // A rollout to the cameras (Rollout::Start), checked by each camera's proof.
  Result<SentCommand> Update(const std::vector<MacBytes>& macs, const std::string& imagePath);
  Result<SentCommand> Update(const std::vector<MacBytes>& macs, std::shared_ptr<const FirmwareImage> image,
                             const RolloutPlan& plan, bool retry = false);

  // Runs until the settings bursts have sent their last and any update batch
  // has ended, or `limit`; true when they have.
  bool WaitForCommands(std::chrono::milliseconds limit);
  // Lets the scan that follows a command run, and searches again while time
  // is left, until every camera passes its check or `limit` has passed; then
  // ends the scan. Firmware updates are judged by how each camera's update ended.
  std::vector<CameraOutcome> Verify(const SentCommand& command, std::chrono::milliseconds limit);

  // A reply of any scan: the witnesses and the restart watch follow it.
  void OnReplyReceived(const CameraReply& reply);

 private:
  // Selects the cameras and makes the change SetIp sends, refused as SetIp
  // refuses it.
  Result<IpChange> CheckedIpChange(const std::vector<MacBytes>& macs, const IpSettings& settings, bool force);
  // The selected rows' records, in row order.
  std::vector<CameraPacket> SelectedRecords() const;
  // Starts a scan, or stops the running one (the window's START SCAN).
  Status StartOrStopScan();
  // The MAC addresses of the selected rows, each once, in row order.
  std::vector<MacBytes> SelectedMacs() const;
  // Adds the check of one camera: every row answering with `mac` that the
  // command reached must show what `shows` looks for, from an address
  // `bound` allows (its own, and `also`; any when `bound` is false).
  // With `onlyFrom`, only answers from that address count.
  void AddCheck(SentCommand& sent, const MacBytes& mac, std::function<bool(const CameraPacket&)> shows, bool bound,
                std::optional<Ipv4Octets> also = std::nullopt, std::optional<Ipv4Octets> onlyFrom = std::nullopt) const;
  // Notes camera `mac`'s row as it is now, and `request`, for the audit trail.
  void NoteCamera(SentCommand& sent, const MacBytes& mac, std::map<std::string, std::string> request = {}) const;
  // A witness for a new command, fed every reply from now on.
  std::shared_ptr<AnswerWitness> NewWitness() const;
  // The addresses the listed cameras with `mac` answer from (none when not known).
  std::vector<Ipv4Octets> SourcesOf(const MacBytes& mac) const;
  // Ends a running scan after its closing second.
  // `closing`: how long the scan listens on; its own closing second unless given.
  void EndScan(std::chrono::milliseconds limit, std::optional<std::chrono::milliseconds> closing = std::nullopt);

  Owners m_owners;
  // The witnesses of the commands still kept by someone; fed every reply.
  mutable std::vector<std::weak_ptr<AnswerWitness>> m_witnesses;
  std::optional<RestartWatch> m_restartWatch;
  std::shared_ptr<AnswerWitness> m_restartWitness;  // who may speak for the restarting cameras
  long m_restartBaseline = 0;                       // searches sent when the restart command went out
};

}  // namespace norvane
