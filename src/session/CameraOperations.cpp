#include "session/CameraOperations.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/TextNumbers.h"
#include "commands/CloneCheck.h"
#include "commands/IpChangeChecks.h"
#include "commands/MacChangeChecks.h"
#include "discovery/CameraText.h"
#include "discovery/ScanCycle.h"
#include "net/LocalInterfaces.h"

namespace norvane {

namespace {

// Every IPv4 address of every interface, whether up or not: any of them is this computer's.
std::vector<Ipv4Octets> ThisComputersAddresses() {
  std::vector<Ipv4Octets> addresses;
  // When the interfaces cannot be listed this gives no addresses, and the checks go on without any
  // of this computer's to compare with.
  for (const LocalInterface& local : ListLocalInterfaces().value_or(std::vector<LocalInterface>{})) {
    addresses.push_back(local.address);
  }
  return addresses;
}

// The findings of a check before sending, one per line, as the refusal's text.
Error FindingsError(ErrorCode code, const std::vector<std::string>& findings) {
  std::string text;
  for (const std::string& line : findings) text += (text.empty() ? "" : "\n") + line;
  return MakeError(code, text);
}

}  // namespace

std::string_view ToString(Verdict verdict) {
  switch (verdict) {
    case Verdict::kVerified: return "verified";
    case Verdict::kNotVerified: return "not verified";
    case Verdict::kDisputed: return "disputed";
  }
  // Reached only by a value outside the enumeration.
  return "unknown";
}

// A MAC change is watched under the old and the new address, and a dispute on either one counts. A
// command without a witness, such as an update, is never disputed.
bool SentCommand::Disputed(std::size_t i) const {
  if (!witness || i >= cameras.size()) return false;
  return witness->Disputed(cameras[i]) || (i < answersAs.size() && witness->Disputed(answersAs[i]));
}

std::vector<Ipv4Octets> SentCommand::AnsweredFrom(std::size_t i) const {
  if (!witness || i >= cameras.size()) return {};
  std::vector<Ipv4Octets> addresses = witness->AnsweredFrom(cameras[i]);
  // The two MAC addresses differ only for a MAC change. The addresses seen under the old one come
  // first, then those of the new one that are not in the list yet.
  if (i < answersAs.size() && answersAs[i] != cameras[i]) {
    for (const Ipv4Octets& address : witness->AnsweredFrom(answersAs[i])) {
      if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
    }
  }
  return addresses;
}

// The list keeps weak pointers, so it does not keep a witness alive once its holders have let it
// go. Expired entries are cleared out here, each time a new witness is made.
std::shared_ptr<AnswerWitness> CameraOperations::NewWitness() const {
  std::erase_if(m_witnesses, [](const std::weak_ptr<AnswerWitness>& w) { return w.expired(); });
  auto witness = std::make_shared<AnswerWitness>();
  m_witnesses.push_back(witness);
  return witness;
}

// Gives the different addresses the rows with this MAC address answer from. A single row with an
// unknown source empties the whole result, which the witness takes as permission for any address;
// a partial list would turn that camera's own answers into disputes.
std::vector<Ipv4Octets> CameraOperations::SourcesOf(const MacBytes& mac) const {
  std::vector<Ipv4Octets> sources;
  for (const int row : m_owners.table.RowsWithMac(mac)) {
    const Ipv4Octets& source = CurrentOrigin(m_owners.table.Row(row)).source;
    if (source == Ipv4Octets{}) return {};  // not known: nothing to bind to
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
  }
  return sources;
}

// The address source is a function that can be replaced. The checks take an empty one as no
// addresses.
CameraOperations::CameraOperations(Owners owners) : ownAddresses(ThisComputersAddresses), m_owners(owners) {}

// Returns copies in the table's order, so they stay usable after rows are sorted or deleted.
// NextSelected moves the cursor on as it gives a row, and a cursor of 0 ends the loop.
std::vector<CameraPacket> CameraOperations::SelectedRecords() const {
  std::vector<CameraPacket> records;
  const CameraTable& table = m_owners.table;
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;)
    records.push_back(table.Row(table.NextSelected(cursor)).packet);
  return records;
}

Status CameraOperations::StartOrStopScan() { return m_owners.scans.StartOrStop(); }

Status CameraOperations::StartIpChange(const IpChange& change) {
  if (m_owners.table.SelectedCount() == 0) return MakeError(ErrorCode::kNoSelection, "No camera selected");
  if (Status allowed = CanChangeIp(); !allowed) return allowed;
  m_owners.bursts.StartIpChange(change);
  return {};
}

Status CameraOperations::StartModeChange(SelectMode mode, bool on) {
  if (m_owners.table.SelectedCount() == 0) return MakeError(ErrorCode::kNoSelection, "No camera selected");
  ModeChoices& choices = m_owners.bursts.Choices();
  (mode == SelectMode::kDhcp ? choices.dhcpOn : choices.autoIpOn) = on;
  m_owners.bursts.StartModeChange(mode);
  return {};
}

Status CameraOperations::StartMacChange(const CameraPacket& command) {
  if (m_owners.table.SelectedCount() != 1) {
    return MakeError(ErrorCode::kNotOneCamera, "MAC Change is possible just One Selected.");
  }
  m_owners.bursts.StartMacChange(command);
  return {};
}

Status CameraOperations::RestartSelected(ListOp op) {
  if (m_owners.table.SelectedCount() == 0) return MakeError(ErrorCode::kNoSelection, "No camera selected");
  const ModeChoices& choices = m_owners.bursts.Choices();
  m_owners.listOps.Run(op, choices, nullptr);
  m_owners.listOps.Run(ListOp::kDelete, choices, nullptr);
  return StartOrStopScan();
}

Status CameraOperations::CanChangeIp() const {
  for (const CameraPacket& camera : SelectedRecords()) {
    if (camera.HasFlag(FLAG_DHCP)) return MakeError(ErrorCode::kDhcpOn, "Please Change DHCP Mode OFF");
  }
  return {};
}

Status CameraOperations::RefuseClones(const std::vector<MacBytes>& macs) const {
  const std::vector<CloneGroup> clones = FindClones(m_owners.table, macs);
  if (clones.empty()) return {};
  std::string text;
  for (const std::string& line : DescribeClones(clones)) text += (text.empty() ? "" : "; ") + line;
  text += ": a command to a MAC address reaches every camera that answers with it";
  return MakeError(ErrorCode::kClonedMac, text);
}

Status CameraOperations::Search(std::chrono::milliseconds limit, const std::function<bool()>& enough,
                                std::optional<std::chrono::milliseconds> closing) {
  if (!m_owners.scans.Scanning()) {
    if (Status started = m_owners.scans.Start(); !started) return started;
  }
  bool ended = false;  // by `enough()`
  m_owners.loop.RunUntil([&] { return (ended = enough()) || !m_owners.scans.Scanning(); }, limit);
  EndScan(kScanClosingGrace, ended ? closing : std::nullopt);
  return {};
}

Result<bool> CameraOperations::SearchFor(int count, std::chrono::milliseconds limit,
                                         const std::function<bool()>& stop) {
  const CameraTable& table = m_owners.table;
  // As Find: once the count answered, the search goes on until the next one
  // has been sent, so the answers to the search that found them have all had
  // a search's interval to arrive; and while a second address answers with a
  // listed camera's MAC address, until it is clear whether it moved or has a
  // clone. Then nothing is left to wait for, and the scan closes at once.
  std::optional<long> reachedAt;  // searches sent when the count answered
  std::pair<long, int> checkedAt{-1, -1};
  bool unsettled = true;
  auto enough = [&] {
    if (stop()) return true;
    const long sent = m_owners.scan.SearchesSent();
    if (!reachedAt) {
      // A camera sharing its address with others may yet turn out to be a
      // flooding source's made-up record: the search ends early only on
      // cameras with an address of their own (the count at the end takes all).
      const int alone = table.RowCount() - table.UnansweredCount() - table.CountFlagged(HealthFlag::kDuplicateIp);
      if (alone < count) return false;
      reachedAt = sent;
    }
    if (sent <= *reachedAt) return false;
    // Looked at row by row only when a search went out or a row came: a
    // flood's every record asks this again.
    if (const std::pair<long, int> now{sent, table.RowCount()}; now != checkedAt) {
      checkedAt = now;
      unsettled = false;
      for (int row = 0; row < table.RowCount() && !unsettled; ++row) {
        const CameraRow& camera = table.Row(row);
        unsettled = camera.move && !camera.move->confirmed;
      }
    }
    return !unsettled;
  };
  if (const Status searched = Search(limit, enough, std::chrono::milliseconds(0)); !searched) {
    return searched.GetError();
  }
  return reachedAt.has_value();
}

void CameraOperations::EndScan(std::chrono::milliseconds limit, std::optional<std::chrono::milliseconds> closing) {
  m_owners.scans.EndBackground();
  if (!m_owners.scan.IsScanning()) return;
  if (closing) {
    m_owners.scan.Stop(*closing);
  } else {
    m_owners.scan.Stop();  // listens one more second, then closes
  }
  m_owners.loop.RunUntil([&] { return !m_owners.scan.IsScanning(); }, limit);
}

// Null when the MAC address has no such row. The pointer leads into the table itself, so look the
// row up again after Select, which reorders the rows.
const CameraRow* CameraOperations::Row(const MacBytes& mac) const {
  const int index = m_owners.table.IndexOfMac(mac);
  return index < 0 ? nullptr : &m_owners.table.Row(index);
}

// Returns the MAC addresses that were not found, so an empty list means that all of them answered.
// An error means the search could not start.
Result<std::vector<MacBytes>> CameraOperations::Find(const std::vector<MacBytes>& macs,
                                                     std::chrono::milliseconds limit) {
  // Only a camera that answered a search of this run is found; a record that
  // answered none is listed, but its row is no camera's (Row passes it by).
  auto missing = [&] {
    std::vector<MacBytes> out;
    for (const MacBytes& mac : macs) {
      if (Row(mac) == nullptr) out.push_back(mac);
    }
    return out;
  };
  // A second address answered: searching on shows whether the camera moved
  // there or a clone answers too.
  auto settled = [&] {
    for (const MacBytes& mac : macs) {
      for (const int row : m_owners.table.RowsWithMac(mac)) {
        const CameraRow& camera = m_owners.table.Row(row);
        // An unconfirmed move of any named camera keeps the search open, up to the limit.
        if (camera.move && !camera.move->confirmed) return false;
      }
    }
    return true;
  };
  // A clone answers the same searches as the camera it copies, but its answer
  // may come a little later: once every camera has answered, the search goes
  // on until the next one has been sent, so the answers to the search that
  // found them have all had a search's interval to arrive.
  std::optional<long> allFoundAt;
  auto enough = [&] {
    if (!missing().empty()) return false;
    const long sent = m_owners.scan.SearchesSent();
    // Set once, at the first moment nothing is missing. If 4 searches had gone out by then, the
    // search goes on at least until the count reaches 5, and longer while a move is unsettled.
    if (!allFoundAt) allFoundAt = sent;
    return sent > *allFoundAt && settled();
  };
  if (const Status searched = Search(limit, enough); !searched) return searched.GetError();
  return missing();
}

void CameraOperations::Select(const std::vector<MacBytes>& macs) {
  // Each MAC address's first place in `macs`, looked up rather than searched:
  // the sort asks for it of thousands of rows, many times each.
  std::map<MacBytes, std::size_t> places;
  for (std::size_t i = 0; i < macs.size(); ++i) places.emplace(macs[i], i);
  auto rank = [&](const CameraRow& row) {
    const auto it = places.find(row.packet.Get(fields::macAddr));
    return it == places.end() ? macs.size() : it->second;  // macs.size() for cameras not named
  };
  CameraTable& table = m_owners.table;
  table.Sort([&](const CameraRow& a, const CameraRow& b) { return rank(a) < rank(b); });
  std::set<MacBytes> selected;
  for (int i = 0; i < table.RowCount(); ++i) {
    const CameraRow& row = table.Row(i);
    table.SetSelected(
        i, row.answered && rank(row) < macs.size() && selected.insert(row.packet.Get(fields::macAddr)).second);
  }
}

Result<IpChange> CameraOperations::CheckedIpChange(const std::vector<MacBytes>& macs, const IpSettings& settings,
                                                   bool force) {
  if (macs.empty() || Row(macs[0]) == nullptr) return MakeError(ErrorCode::kNotFound, "Camera not listed");
  Select(macs);
  IpChange change;
  change.packet = Row(macs[0])->packet;
  change.count = static_cast<int>(macs.size());
  change.continuous = settings.consecutive;
  change.keepOwnGateways = !settings.gateway;
  change.packet.Set(fields::newIpAddr, settings.address);
  if (settings.gateway) change.packet.Set(fields::gateway, *settings.gateway);
  if (settings.mask) change.packet.Set(fields::netMask, *settings.mask);
  if (settings.dns1) change.packet.Set(fields::dns1, *settings.dns1);
  if (settings.dns2) change.packet.Set(fields::dns2, *settings.dns2);

  if (const Status allowed = CanChangeIp(); !allowed) return allowed.GetError();
  if (!force) {
    const std::vector<std::string> findings = IpChangeFindings(change);
    if (!findings.empty()) return FindingsError(ErrorCode::kIpChangeFindings, findings);
  }
  return change;
}

Result<SentCommand> CameraOperations::SetIp(const std::vector<MacBytes>& macs, const IpSettings& settings, bool force) {
  const Result<IpChange> change = CheckedIpChange(macs, settings, force);
  if (!change) return change.GetError();
  // The checks are made before the burst starts, while the table still holds the addresses the
  // cameras answer from now. They are dropped if the start fails.
  SentCommand sent = IpChangeChecks(*change);
  if (const Status started = StartIpChange(*change); !started) return started.GetError();
  return sent;
}

// Gives the records SetIp would send for the same input, and sends none of them. It still changes
// the table's selection and order, as CheckedIpChange calls Select.
Result<std::vector<CameraPacket>> CameraOperations::PlanIpChange(const std::vector<MacBytes>& macs,
                                                                 const IpSettings& settings, bool force) {
  const Result<IpChange> change = CheckedIpChange(macs, settings, force);
  if (!change) return change.GetError();
  std::vector<CameraPacket> records;
  int k = 0;
  for (const CameraPacket& camera : SelectedRecords()) records.push_back(IpChangeRecord(*change, camera, k++));
  return records;
}

std::vector<std::string> CameraOperations::IpChangeFindings(const IpChange& change) const {
  return CheckIpChange(m_owners.table, change, ownAddresses ? ownAddresses() : std::vector<Ipv4Octets>{});
}

std::vector<std::string> CameraOperations::MacChangeFindings(const CameraPacket& command) const {
  return CheckMacChange(m_owners.table, command.Get(fields::macAddr), command.Get(fields::newMacAddr));
}

void CameraOperations::AddCheck(SentCommand& sent, const MacBytes& mac, std::function<bool(const CameraPacket&)> shows,
                                bool bound, std::optional<Ipv4Octets> also, std::optional<Ipv4Octets> onlyFrom) const {
  // Every camera that answered with the MAC address took the command, so as
  // many rows with it must show the result.
  const int clones = std::max<int>(1, static_cast<int>(m_owners.table.RowsWithMac(mac).size()));
  if (!sent.witness) sent.witness = NewWitness();
  std::vector<Ipv4Octets> addresses = bound ? SourcesOf(mac) : std::vector<Ipv4Octets>{};
  if (!addresses.empty() && also && std::find(addresses.begin(), addresses.end(), *also) == addresses.end()) {
    addresses.push_back(*also);
  }
  sent.witness->Follow(mac, std::move(addresses), clones);
  NoteCamera(sent, mac);
  sent.cameras.push_back(mac);
  sent.clones.push_back(clones);
  sent.answersAs.push_back(mac);
  sent.checks.emplace_back(
      [mac, clones, shows = std::move(shows), witness = sent.witness.get(), onlyFrom](const CameraTable& table) {
        int showing = 0;
        for (int index : table.RowsWithMac(mac)) {
          const CameraRow& row = table.Row(index);
          // Only the camera's own answers count: a row of another address is another host's word.
          if (!witness->Allows(mac, CurrentOrigin(row).source)) continue;
          if (onlyFrom && CurrentOrigin(row).source != *onlyFrom) continue;
          showing += shows(CurrentRecord(row)) ? 1 : 0;
        }
        return showing >= clones;
      });
}

void CameraOperations::NoteCamera(SentCommand& sent, const MacBytes& mac,
                                  std::map<std::string, std::string> request) const {
  const CameraRow* row = Row(mac);
  sent.rowsBefore.push_back(row ? std::optional<CameraRow>(*row) : std::nullopt);
  sent.requests.push_back(std::move(request));
}

// When none of the named cameras can be selected, the start refuses with kNoSelection and nothing
// is sent.
Result<SentCommand> CameraOperations::SetMode(const std::vector<MacBytes>& macs, SelectMode mode, bool on) {
  Select(macs);
  SentCommand sent = ModeChecks(mode, on);
  if (const Status started = StartModeChange(mode, on); !started) return started.GetError();
  return sent;
}

Result<CameraPacket> CameraOperations::CheckedMacChange(const MacBytes& mac, const MacBytes& newMac, bool force) const {
  const CameraRow* row = Row(mac);
  if (row == nullptr) return MakeError(ErrorCode::kNotFound, "Camera not listed");
  CameraPacket command = row->packet;
  command.Set(fields::newMacAddr, newMac);
  if (!force) {
    const std::vector<std::string> findings = MacChangeFindings(command);
    if (!findings.empty()) return FindingsError(ErrorCode::kMacChangeFindings, findings);
  }
  return command;
}

Result<SentCommand> CameraOperations::SetMac(const MacBytes& mac, const MacBytes& newMac, bool force) {
  const Result<CameraPacket> command = CheckedMacChange(mac, newMac, force);
  if (!command) return command.GetError();
  // StartMacChange wants exactly one selected row. Select gives that even for a cloned MAC
  // address, since it takes one row of each.
  Select({mac});
  SentCommand sent = MacChangeChecks(*command);
  if (const Status started = StartMacChange(*command); !started) return started.GetError();
  return sent;
}

// This changes the selection although it only asks a question, because the rollout judges the
// selected cameras.
Status CameraOperations::CanUpdate(const std::vector<MacBytes>& macs) {
  Select(macs);
  return m_owners.rollout.CanUpdateSelection();
}

Result<SentCommand> CameraOperations::Restart(const std::vector<MacBytes>& macs, ListOp op) {
  for (const MacBytes& mac : macs) {
    if (Row(mac) == nullptr) return MakeError(ErrorCode::kNotFound, "Camera not listed");
  }
  Select(macs);
  SentCommand sent = RestartChecks(op);
  // The command has gone out even when the scan after it cannot start; the
  // verification searches again.
  if (const Status sentOut = RestartSelected(op); !sentOut && sentOut.GetError().code == ErrorCode::kNoSelection) {
    return sentOut.GetError();
  }
  return sent;
}

std::vector<MacBytes> CameraOperations::SelectedMacs() const {
  std::vector<MacBytes> macs;
  std::set<MacBytes> named;
  for (const CameraPacket& camera : SelectedRecords()) {
    const MacBytes mac = camera.Get(fields::macAddr);
    if (named.insert(mac).second) macs.push_back(mac);
  }
  return macs;
}

SentCommand CameraOperations::IpChangeChecks(const IpChange& change) const {
  // As the burst gives them (IpChangeRecord): one camera the dialog's record,
  // several each its own with the next fourth octet and the dialog's gateway
  // (or its own).
  SentCommand sent;
  sent.action = "set-ip";
  std::set<MacBytes> checked;
  int k = 0;
  for (const CameraPacket& camera : SelectedRecords()) {
    const CameraPacket record = IpChangeRecord(change, camera, k++);
    const Ipv4Octets address = record.Get(fields::newIpAddr);
    const Ipv4Octets gateway = record.Get(fields::gateway);
    const MacBytes mac = camera.Get(fields::macAddr);
    if (!checked.insert(mac).second) continue;  // one datagram reaches every clone
    // It answers from its own address until it takes the new one.
    AddCheck(
        sent, mac,
        [address, gateway](const CameraPacket& answer) {
          return answer.Get(fields::ipAddr) == address && answer.Get(fields::gateway) == gateway;
        },
        true, address);
    sent.requests.back() = {{"ip", FormatIpAddr(address)},
                            {"gateway", FormatIpAddr(gateway)},
                            {"netmask", FormatIpAddr(record.Get(fields::netMask))}};
  }
  return sent;
}

SentCommand CameraOperations::ModeChecks(SelectMode mode, bool on) const {
  const std::uint32_t flag = mode == SelectMode::kDhcp ? FLAG_DHCP : FLAG_AUTO_IP;
  SentCommand sent;
  sent.action = mode == SelectMode::kDhcp ? "dhcp" : "auto-ip";
  // A camera that leaves or joins DHCP or Auto-IP may take another address,
  // so the witness allows any; two answering at once still dispute it.
  for (const MacBytes& mac : SelectedMacs()) {
    AddCheck(
        sent, mac, [flag, on](const CameraPacket& record) { return record.HasFlag(flag) == on; }, false);
    sent.requests.back() = {{mode == SelectMode::kDhcp ? "dhcp" : "auto_ip", on ? "true" : "false"}};
  }
  return sent;
}

SentCommand CameraOperations::MacChangeChecks(const CameraPacket& command) const {
  // The camera answers under its new address; the old one must be gone.
  const MacBytes mac = command.Get(fields::macAddr);
  const MacBytes newMac = command.Get(fields::newMacAddr);
  SentCommand sent;
  const int clones = std::max<int>(1, static_cast<int>(m_owners.table.RowsWithMac(mac).size()));
  // Under either MAC address it answers from where it did.
  sent.witness = NewWitness();
  const std::vector<Ipv4Octets> sources = SourcesOf(mac);
  sent.witness->Follow(mac, sources, clones);
  sent.witness->Follow(newMac, sources, clones);
  sent.action = "set-mac";
  NoteCamera(sent, mac, {{"mac", FormatMacUpper(newMac)}});
  sent.cameras.push_back(mac);
  sent.clones.push_back(clones);
  sent.answersAs.push_back(newMac);
  sent.checks.emplace_back([mac, newMac, clones, witness = sent.witness.get()](const CameraTable& table) {
    int answering = 0;
    for (int index : table.RowsWithMac(newMac)) {
      answering += witness->Allows(newMac, CurrentOrigin(table.Row(index)).source) ? 1 : 0;
    }
    return answering >= clones && table.IndexOfMac(mac) < 0;
  });
  return sent;
}

SentCommand CameraOperations::RestartChecks(ListOp op) {
  m_restartWatch.emplace(SelectedRecords(), RestartWatch::Clock::now());
  m_restartBaseline = m_owners.scan.SearchesSent();
  SentCommand sent;
  sent.witness = NewWitness();
  m_restartWitness = sent.witness;
  sent.action = op == ListOp::kFactory ? "factory" : "reboot";
  for (const MacBytes& mac : SelectedMacs()) {
    NoteCamera(sent, mac);
    const int clones = std::max<int>(1, static_cast<int>(m_owners.table.RowsWithMac(mac).size()));
    // Factory settings may bring another address; a reboot keeps the camera's own.
    sent.witness->Follow(mac, op == ListOp::kFactory ? std::vector<Ipv4Octets>{} : SourcesOf(mac), clones);
    sent.cameras.push_back(mac);
    sent.clones.push_back(clones);
    sent.answersAs.push_back(mac);
    sent.checks.emplace_back(
        [this, mac](const CameraTable&) { return m_restartWatch && m_restartWatch->Restarted(mac); });
  }
  return sent;
}

std::vector<std::string> CameraOperations::PlanFindings(const std::vector<PlanLine>& plan) const {
  std::vector<std::string> findings = CheckAddressingPlan(m_owners.table, plan,
                                                          ownAddresses ? ownAddresses() : std::vector<Ipv4Octets>{});
  for (const PlanLine& line : plan) {
    // Clones are looked for one plan line at a time, so that the finding can name the line it
    // belongs to.
    if (const Status alone = RefuseClones({line.mac}); !alone) {
      findings.push_back("line " + std::to_string(line.line) + ": " + alone.GetError().text);
    }
  }
  return findings;
}

Result<SentCommand> CameraOperations::ApplyPlan(const std::vector<PlanLine>& lines, const PlanFile& file) {
  SentCommand sent;
  sent.action = "apply";
  sent.planFile = file.path;
  sent.planSha256 = file.sha256;
  std::vector<CameraPacket> commands;
  for (const PlanLine& line : lines) {
    const CameraRow* row = Row(line.mac);
    if (row == nullptr) continue;
    const PlannedChange change = PlanChange(row->packet, line);
    const std::vector<CameraPacket> datagrams = PlanCommands(change);
    commands.insert(commands.end(), datagrams.begin(), datagrams.end());
    const CameraPacket next = change.next;
    const bool dhcp = next.HasFlag(FLAG_DHCP);
    // With DHCP on the camera's server decides its address; without, the
    // answer must come from the planned address and show every setting.
    AddCheck(
        sent, line.mac,
        [next, dhcp](const CameraPacket& answer) {
          const bool address = dhcp || answer.Get(fields::ipAddr) == next.Get(fields::ipAddr);
          return address && answer.Get(fields::netMask) == next.Get(fields::netMask) &&
                 answer.Get(fields::gateway) == next.Get(fields::gateway) &&
                 answer.Get(fields::dns1) == next.Get(fields::dns1) &&
                 answer.Get(fields::dns2) == next.Get(fields::dns2) && answer.HasFlag(FLAG_DHCP) == dhcp &&
                 answer.HasFlag(FLAG_AUTO_IP) == next.HasFlag(FLAG_AUTO_IP);
        },
        !dhcp, next.Get(fields::ipAddr), dhcp ? std::nullopt : std::optional(next.Get(fields::ipAddr)));
    sent.requests.back() = {{"ip", FormatIpAddr(next.Get(fields::ipAddr))},
                            {"netmask", FormatIpAddr(next.Get(fields::netMask))},
                            {"gateway", FormatIpAddr(next.Get(fields::gateway))},
                            {"dns1", FormatIpAddr(next.Get(fields::dns1))},
                            {"dns2", FormatIpAddr(next.Get(fields::dns2))},
                            {"dhcp", dhcp ? "true" : "false"},
                            {"auto_ip", next.HasFlag(FLAG_AUTO_IP) ? "true" : "false"}};
  }
  if (sent.cameras.empty()) return MakeError(ErrorCode::kNotFound, "No camera of the plan is listed");
  if (!commands.empty()) m_owners.bursts.StartCommands(std::move(commands));
  return sent;
}

// Checks the image file first, so a bad one is refused before the selection changes, and then
// updates with a default plan.
Result<SentCommand> CameraOperations::Update(const std::vector<MacBytes>& macs, const std::string& imagePath) {
  Result<CheckedImage> checked = CheckImage(imagePath);
  if (!checked) return checked.GetError();
  return Update(macs, checked->image, RolloutPlan{});
}

Result<SentCommand> CameraOperations::Update(const std::vector<MacBytes>& macs,
                                             std::shared_ptr<const FirmwareImage> image, const RolloutPlan& plan,
                                             bool retry) {
  Select(macs);
  Rollout& rollout = m_owners.rollout;
  SentCommand sent;
  sent.action = "update";
  sent.image = image;
  for (const MacBytes& mac : macs) NoteCamera(sent, mac);
  if (const Status started = rollout.Start(std::move(image), plan, retry); !started) {
    // Without the progress port every camera ends in "Fail"; that is the outcome.
    if (!IsProgressPortError(started.GetError())) return started.GetError();
  }
  for (const MacBytes& mac : macs) {
    sent.cameras.push_back(mac);
    sent.clones.push_back(1);  // a cloned MAC address is never updated
    sent.answersAs.push_back(mac);
    sent.checks.emplace_back([&rollout, mac](const CameraTable&) {
      const CameraRollout* camera = rollout.Report().Find(mac);
      return camera && rollout.Done(*camera);
    });
  }
  return sent;
}

// Waits until none of the five listed bursts is running and the batch is done, or until the limit
// passes. This covers the sending alone; whether the cameras obeyed is for Verify to find out.
bool CameraOperations::WaitForCommands(std::chrono::milliseconds limit) {
  const CommandBursts& bursts = m_owners.bursts;
  return m_owners.loop.RunUntil(
      [&] {
        for (int timer : {TIMER_IP_CHANGE, TIMER_AUTO_IP, TIMER_DHCP, TIMER_MAC_CHANGE, TIMER_PLAN}) {
          if (bursts.IsRunning(timer)) return false;
        }
        return !m_owners.batch.IsRunning();
      },
      limit);
}

std::vector<CameraOutcome> CameraOperations::Verify(const SentCommand& command, std::chrono::milliseconds limit) {
  auto passed = [&](std::size_t i) { return command.checks[i](m_owners.table); };
  auto allPassed = [&] {
    for (std::size_t i = 0; i < command.checks.size(); ++i) {
      if (!passed(i) && !command.Disputed(i)) return false;
    }
    return true;
  };
  if (limit.count() > 0) {
    bool cannotSearch = false;
    m_owners.loop.RunUntil(
        [&] {
          if (allPassed()) return true;
          // A camera may take longer than one scan (a restart does): search again.
          if (!m_owners.scans.Scanning()) cannotSearch = !m_owners.scans.Start();
          return cannotSearch;
        },
        limit);
  }
  EndScan(kScanClosingGrace);
  std::vector<CameraOutcome> outcomes;
  for (std::size_t i = 0; i < command.cameras.size(); ++i) {
    const int clones = i < command.clones.size() ? command.clones[i] : 1;
    const Verdict verdict = command.Disputed(i) ? Verdict::kDisputed
                            : passed(i)         ? Verdict::kVerified
                                                : Verdict::kNotVerified;
    outcomes.push_back({command.cameras[i], verdict, clones, command.AnsweredFrom(i)});
    judged.Emit(command, i, outcomes.back());
  }
  m_restartWatch.reset();
  return outcomes;
}

void CameraOperations::OnReplyReceived(const CameraReply& reply) {
  // Only answers to a search of this run count for anything below.
  if (!reply.answered) return;
  const long searches = m_owners.scan.SearchesSent();
  const MacBytes mac = reply.record.Get(fields::macAddr);
  for (const std::weak_ptr<AnswerWitness>& kept : m_witnesses) {
    // A witness whose command is gone can no longer be locked and is passed by.
    if (const auto witness = kept.lock()) witness->OnReply(reply, searches);
  }
  // The watch gets replies only from addresses the restart's witness allows, so another host's
  // answer cannot pass for a restarted camera.
  if (m_restartWatch && (!m_restartWitness || m_restartWitness->Allows(mac, reply.origin.source))) {
    // Searches are counted from the restart on: with 12 sent before it and 15 by now, this reply
    // is reported with the count 3.
    m_restartWatch->OnReply(reply.record, searches - m_restartBaseline, RestartWatch::Clock::now());
  }
}

}  // namespace norvane
