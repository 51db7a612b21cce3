#include "session/Rollout.h"

#include <algorithm>
#include <set>

#include "commands/CloneCheck.h"
#include "discovery/CameraText.h"
#include "discovery/ScanCycle.h"

namespace norvane {

namespace {

// An update names its image first of all.
Status RequireImagePath(const std::string& imagePath) {
  if (imagePath.empty()) return MakeError(ErrorCode::kNoImagePath, " Not Found Update File Path ");
  return {};
}

}  // namespace

bool IsProgressPortError(const Error& error) {
  return error.code == ErrorCode::kProgressBind || error.code == ErrorCode::kProgressSocket ||
         error.code == ErrorCode::kProgressThread;
}

Result<CheckedImage> CheckImage(const std::string& imagePath) {
  if (const Status named = RequireImagePath(imagePath); !named) return named.GetError();
  Result<std::shared_ptr<const FirmwareImage>> image = ReadFirmwareImage(imagePath);
  if (!image) return image.GetError();
  std::string reason = TextLikeReason(**image);
  return CheckedImage{std::move(*image), std::move(reason)};
}

Rollout::Rollout(Owners owners) : m_owners(owners) {
  m_connections += m_owners.batch.events.firstCameraFinished.Connect(
      [this](const CameraPacket& camera) { m_firstCamera = camera.Get(fields::macAddr); });
  m_connections += m_owners.batch.events.progress.Connect(
      [this](const CameraPacket& camera, const UpdateProgressMsg& msg) { OnUpdateProgress(camera, msg); });
  // A camera that wrote its image is shown by a new scan; one that already runs serves as well.
  m_connections += m_owners.batch.events.cameraFinished.Connect([this] {
    if (!m_owners.scans.Scanning()) (void)m_owners.scans.Start();
  });
  m_connections += m_owners.scan.events.replyReceived.Connect([this](const CameraReply& reply) { OnReply(reply); });
  // At each scan's end: the cameras whose time is over are settled, and the
  // proof searches on while cameras have yet to come back: while the batch
  // runs, by scans that keep its rows (its buttons are off anyway); after it,
  // on its own, leaving the table and the buttons to the operator. The next
  // search starts from the loop, after this scan has closed; not after a scan
  // that could not start (it would not start again either).
  m_connections += m_owners.scan.events.ended.Connect([this](bool) {
    ExpireProofs();
    if (!WantsSearch() || m_owners.scans.Starting()) return;
    m_owners.loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
      if (!alive.lock() || !WantsSearch() || m_owners.scan.IsScanning()) return;
      (void)(m_owners.batch.IsRunning() ? m_owners.scans.Start() : m_owners.scans.StartBackground());
    });
  });
  // A camera listed anew (a scan emptied the table) shows what became of it.
  // Only the camera's own row: a clone answering with its MAC address from
  // another address was not updated, whichever of the two is listed first.
  m_connections += m_owners.scan.events.listed.Connect([this](const CameraRow& row) {
    const auto settled = m_settledTexts.find({row.packet.Get(fields::macAddr), CurrentOrigin(row).source});
    if (settled == m_settledTexts.end()) return;
    const int index = m_owners.table.IndexOfCamera(settled->first.first, settled->first.second);
    if (index >= 0) m_owners.table.SetText(index, COL_UPDATE, settled->second);
  });
}

Status Rollout::CanUpdate(const std::string& imagePath) const {
  if (const Status named = RequireImagePath(imagePath); !named) return named.GetError();
  return CanUpdateSelection();
}

Status Rollout::CanUpdateSelection() const {
  // Two uploads to one address would share its write progress, and one MAC
  // address would take the other camera's update-complete command.
  const CameraTable& table = m_owners.table;
  std::set<std::string> addresses;
  std::set<MacBytes> macs;
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    const CameraRow& camera = table.Row(table.NextSelected(cursor));
    if (!addresses.insert(camera.texts[COL_IP]).second || !macs.insert(camera.packet.Get(fields::macAddr)).second) {
      return MakeError(ErrorCode::kSameIpOrMac, "Please Check Same IP or MAC");
    }
  }
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    const CameraRow& camera = table.Row(table.NextSelected(cursor));
    if ((camera.health.Bits() & kNoUploadFlags) == 0 && (!camera.move || camera.move->confirmed)) continue;
    const std::string mac = FormatMacUpper(camera.packet.Get(fields::macAddr));
    const std::string from = FormatIpAddr(camera.origin.source);
    std::string why;
    if (camera.move && !camera.move->confirmed) {
      why = "it answered from " + from + " and from " + FormatIpAddr(camera.move->reply.origin.source);
    } else if (camera.health.Has(HealthFlag::kUnanswered)) {
      why = "its record answered no search of this run";
    } else if (camera.health.Has(HealthFlag::kAddressMismatch)) {
      why = "its record says " + FormatIpAddr(camera.packet.Get(fields::ipAddr)) + " but it answered from " + from;
    } else {
      why = "its record gives the HTTP port " + std::to_string(camera.packet.Get(fields::httpPort));
    }
    return MakeError(ErrorCode::kAddressInDoubt, "Cannot update " + mac + ": " + why +
                                                     ". The image goes only to the address a camera answers from.");
  }
  if (const std::vector<CloneGroup> clones = FindSelectedClones(table); !clones.empty()) {
    std::string text = "Cannot update a camera whose MAC address another camera shares: ";
    const std::vector<std::string> lines = DescribeClones(clones);
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "; " : "") + lines[i];
    text += ". The update ends with a command addressed by MAC, which every one of them would take.";
    return MakeError(ErrorCode::kClonedMac, text);
  }
  if (m_owners.batch.IsRunning()) return MakeError(ErrorCode::kBusy, "An update is under way");
  return {};
}

Status Rollout::Start(const std::string& imagePath) {
  if (Status allowed = CanUpdate(imagePath); !allowed) return allowed;
  Result<CheckedImage> checked = CheckImage(imagePath);
  if (!checked) return checked.GetError();
  return Start(checked->image, RolloutPlan{});
}

Status Rollout::Start(std::shared_ptr<const FirmwareImage> image, const RolloutPlan& plan, bool retry) {
  if (Status allowed = CanUpdateSelection(); !allowed) return allowed;
  // The rows selected now make the batch; a batch without any ends at once.
  const CameraTable& table = m_owners.table;
  std::vector<UpdateBatch::Camera> cameras;
  std::vector<std::pair<CameraPacket, std::string>> reported;
  std::vector<std::pair<MacBytes, Ipv4Octets>> sources;    // where each answered (0.0.0.0: not known)
  std::vector<std::pair<MacBytes, Ipv4Octets>> alreadyOn;  // left alone: they run the expected firmware
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    const int row = table.NextSelected(cursor);
    const CameraRow& camera = table.Row(row);
    // The image goes to the address the camera answered from, not to one
    // its record names (that is any host's word); the checks above refused
    // a record whose own address or port differs.
    const Ipv4Octets source = CurrentOrigin(camera).source;
    const std::string address = source == Ipv4Octets{} ? camera.texts[COL_IP] : FormatIpAddr(source);
    if (AlreadyOn(CurrentRecord(camera))) {
      alreadyOn.emplace_back(camera.packet.Get(fields::macAddr), source);
      reported.emplace_back(camera.packet, address);
      continue;
    }
    const auto port = static_cast<std::uint16_t>(CurrentRecord(camera).Get(fields::httpPort));
    cameras.push_back({row, camera.packet, address, port, source});
    reported.emplace_back(camera.packet, address);
    sources.emplace_back(camera.packet.Get(fields::macAddr), source);
  }
  if (!retry) {
    m_report.Clear();
    m_proof.Clear();
    m_witness = {};
    m_settledTexts.clear();
    m_sources.clear();
  }
  // From now until its proof settles, only its own address speaks for each camera.
  for (const auto& [mac, source] : sources) {
    m_sources[mac] = source;
    m_witness.Follow(mac, source == Ipv4Octets{} ? std::vector<Ipv4Octets>{} : std::vector{source});
  }
  m_image = image;
  m_plan = plan;
  m_searchStopped = false;
  m_firstCamera.reset();
  m_batchStartedAt = m_now();
  const RolloutImage facts = image ? RolloutImage{image->fileName, image->bytes.size(), image->sha256Hex}
                                   : RolloutImage{};
  m_report.BeginBatch(facts, plan, reported);
  // Settled before the batch starts: a batch left without cameras ends at once.
  const std::string text = AlreadyOnText(m_expectedVersion);
  for (const auto& [mac, source] : alreadyOn) {
    m_report.OnAlreadyOn(mac);
    m_settledTexts[{mac, source}] = text;
    if (const int row = table.IndexOfCamera(mac, source); row >= 0) m_owners.table.SetText(row, COL_UPDATE, text);
    events.settled.Emit(mac, text);
  }
  // A proof's own search would take the reply port from the batch's scans.
  m_owners.scans.EndBackground();
  return m_owners.batch.Start(cameras, std::move(image), plan);
}

bool Rollout::CanRetry() const {
  if (m_owners.batch.IsRunning() || !m_image) return false;
  return std::any_of(m_report.Cameras().begin(), m_report.Cameras().end(), [&](const CameraRollout& camera) {
    return RolloutReport::OffersRetry(camera.outcome) && m_owners.table.IndexOfMac(camera.mac) >= 0;
  });
}

void Rollout::SelectForRetry() {
  const std::vector<MacBytes> retried = ToRetry();
  const std::set<MacBytes> again(retried.begin(), retried.end());
  std::set<MacBytes> picked;
  m_owners.table.SelectOnly([&](const CameraRow& row) {
    const MacBytes mac = row.packet.Get(fields::macAddr);
    return row.answered && again.contains(mac) && picked.insert(mac).second;
  });
}

Status Rollout::Retry() {
  if (!m_image) return MakeError(ErrorCode::kNoImagePath, " Not Found Update File Path ");
  SelectForRetry();
  return Start(m_image, m_plan, true);
}

bool Rollout::AlreadyOn(const CameraPacket& record) const {
  return !m_reinstall && !m_expectedVersion.empty() && FirmwareText(record) == m_expectedVersion;
}

bool Rollout::Done(const CameraRollout& camera) const {
  return UpdatedAsExpected(camera) || camera.outcome == RolloutOutcome::kAlreadyOn;
}

bool Rollout::UpdatedAsExpected(const CameraRollout& camera) const {
  return camera.outcome == RolloutOutcome::kUpdated &&
         (m_expectedVersion.empty() || camera.firmwareAfter == m_expectedVersion);
}

void Rollout::Settle(const FirmwareProof::Settled& settled) {
  m_report.OnProof(settled);
  const auto source = m_sources.find(settled.mac);
  const CameraIdentity identity{settled.mac, source == m_sources.end() ? Ipv4Octets{} : source->second};
  const int row = m_owners.table.IndexOfCamera(identity.first, identity.second);
  const std::string text = ProofText(settled.outcome, settled.firmwareAfter, settled.answeredFrom);
  m_settledTexts[identity] = text;
  if (row >= 0) m_owners.table.SetText(row, COL_UPDATE, text);
  events.settled.Emit(settled.mac, text);
  const CameraRollout* camera = m_report.Find(settled.mac);
  const bool updated = camera && UpdatedAsExpected(*camera);
  // A camera back on its old firmware, on an unexpected one, or not back at
  // all is a failure of the rollout, counted as one; the first camera decides
  // whether the others start.
  if (m_firstCamera && *m_firstCamera == settled.mac) {
    m_firstCamera.reset();
    if (!updated) m_owners.batch.CountFailure();
    m_owners.batch.ContinueAfterFirstCamera(updated);
    return;
  }
  if (!updated) m_owners.batch.CountFailure();
}

void Rollout::SettleDisputed(const MacBytes& mac) {
  if (const auto settled = m_proof.Dispute(mac, m_witness.AnsweredFrom(mac))) Settle(*settled);
}

void Rollout::StopNow() {
  m_owners.batch.Stop();
  m_proof.Clear();
  m_firstCamera.reset();
  m_report.OnRunStopped();
}

void Rollout::ExpireProofs() {
  for (const FirmwareProof::Settled& settled : m_proof.Expire(m_now())) Settle(settled);
}

void Rollout::AwaitFirmware(std::chrono::milliseconds limit) {
  m_owners.loop.RunUntil(
      [&] {
        ExpireProofs();
        return !m_owners.batch.IsRunning() && !m_proof.Waiting();
      },
      limit);
  m_owners.scans.EndBackground();
  // Let a scan still open end after its closing second.
  if (m_owners.scan.IsScanning()) {
    m_owners.scan.Stop();
    m_owners.loop.RunUntil([&] { return !m_owners.scan.IsScanning(); }, kScanClosingGrace);
  }
}

void Rollout::OnReply(const CameraReply& reply) {
  // Only answers to a search of this run count.
  if (!reply.answered) return;
  const long searches = m_owners.scan.SearchesSent();
  const MacBytes mac = reply.record.Get(fields::macAddr);
  if (m_witness.Follows(mac)) {
    m_witness.OnReply(reply, searches);
    if (m_witness.Disputed(mac)) SettleDisputed(mac);
  }
  if (m_proof.Waiting() && m_witness.Allows(mac, reply.origin.source)) {
    if (const auto settled = m_proof.OnReply(reply.record, searches, m_now())) Settle(*settled);
  }
  if (m_proof.Waiting()) ExpireProofs();
}

void Rollout::OnUpdateProgress(const CameraPacket& camera, const UpdateProgressMsg& msg) {
  m_report.OnProgress(camera.Get(fields::macAddr), msg, CameraRollout::WallClock::now());
  // Written: whether it comes back on the new firmware is seen by the searches that follow.
  if (msg.state == UpdateState::kFinish) {
    // The record's run time is that of the batch's start: a camera still
    // running has counted on since, which lets even one that had just booted
    // be judged by its run time.
    CameraPacket atFinish = camera;
    if (const std::uint32_t runTime = camera.Get(fields::runTime); runTime != 0) {
      const auto since = std::chrono::duration_cast<std::chrono::seconds>(m_now() - m_batchStartedAt).count();
      atFinish.Set(fields::runTime, runTime + static_cast<std::uint32_t>(std::max<long long>(since, 0)));
    }
    m_proof.Follow(atFinish, m_owners.scan.SearchesSent(), m_now(), m_returnTime);
    const MacBytes mac = camera.Get(fields::macAddr);
    if (m_witness.Disputed(mac)) SettleDisputed(mac);
  }
  events.progress.Emit(camera, msg);
}

}  // namespace norvane
