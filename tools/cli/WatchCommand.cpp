#include "WatchCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "CommandSteps.h"
#include "InventoryCommands.h"
#include "TerminalText.h"
#include "WatchSignals.h"
#include "base/MachineJson.h"
#include "discovery/CameraListing.h"
#include "inventory/CameraWatch.h"
#include "inventory/WatchMetrics.h"
#include "net/AtomicFile.h"
#include "net/UniqueFd.h"

namespace norvane::cli {

namespace {

// A camera's settings as scan's JSON gives them: ports as numbers, DHCP and
// Auto-IP as truth values, the flags as a list of names.
nlohmann::ordered_json CameraJson(const std::map<std::string, std::string>& values) {
  nlohmann::ordered_json camera = nlohmann::ordered_json::object();
  for (const auto& [field, text] : values) {
    if (field == "http_port" || field == "rtsp_port") {
      camera[field] = std::strtol(text.c_str(), nullptr, 10);
    } else if (field == "auto_ip" || field == "dhcp") {
      camera[field] = text == "true";
    } else if (field == "flags") {
      camera[field] = ListingFlagNames(text);
    } else {
      camera[field] = text;
    }
  }
  return camera;
}

nlohmann::ordered_json EventJson(const WatchEvent& event, InventoryTime at) {
  if (event.kind == WatchEventKind::kFloodingSource) {
    // An address, not a camera: no MAC address of its own.
    return {{kJsonSchemaKey, kJsonSchemaVersion},
            {"time", InventoryTimeText(at)},
            {"event", ToString(event.kind)},
            {"ip", event.ip},
            {"mac_addresses", event.flood.macs},
            {"more", event.flood.more},
            {"message", FloodingSourceText(event.flood)}};
  }
  nlohmann::ordered_json line{{kJsonSchemaKey, kJsonSchemaVersion},
                              {"time", InventoryTimeText(at)},
                              {"event", ToString(event.kind)},
                              {"mac", event.mac},
                              {"ip", event.ip}};
  switch (event.kind) {
    case WatchEventKind::kAppeared:
      line["interface"] = event.interface;
      line["camera"] = CameraJson(event.values);
      break;
    case WatchEventKind::kGone: line["last_seen"] = InventoryTimeText(event.lastSeen); break;
    case WatchEventKind::kMoved:
      line["from"] = event.from;
      line["interface"] = event.interface;
      break;
    case WatchEventKind::kChanged:
      line["field"] = event.field;
      line["old"] = event.before;
      line["new"] = event.after;
      break;
    case WatchEventKind::kFlagRaised:
    case WatchEventKind::kFlagCleared: line["flag"] = event.field; break;
    case WatchEventKind::kFloodingSource: break;  // written above
  }
  return line;
}

// Where the event lines go: standard output, or a file appended to and opened
// anew on SIGHUP (a rotated log's new file). Each scan's lines go out at the
// scan's end in one write, so that a reader (a pipe, a log shipper) has them
// at once; a write the system refuses (a full disk, /dev/full) is counted, by
// the lines it lost.
class EventOutput {
 public:
  explicit EventOutput(std::string path) : m_path(std::move(path)) {}

  bool Open() {
    if (m_path.empty()) return true;
    UniqueFd file(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!file) {
      std::cerr << "norvane-cli: " << ForStderr(m_path) << " cannot be opened: " << std::strerror(errno) << "\n";
      return m_file.IsOpen();  // the old file goes on serving
    }
    m_file = std::move(file);
    return true;
  }

  // Writes one scan's lines. Returns how many of them were lost: each line
  // not wholly written when the system refused the rest; `error` then holds
  // the system's reason.
  std::size_t WriteScan(const std::vector<std::string>& lines, int& error) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    const int fd = m_file.IsOpen() ? m_file.Get() : STDOUT_FILENO;
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
        break;
      }
      written += static_cast<std::size_t>(n);
    }
    std::size_t lost = 0, end = 0;
    for (const std::string& line : lines) {
      end += line.size() + 1;
      lost += end > written;
    }
    return lost;
  }

  std::string Name() const { return m_path.empty() ? "standard output" : m_path; }

 private:
  std::string m_path;
  UniqueFd m_file;
};

}  // namespace

int RunWatch(CameraSession& session, PollEventLoop& loop, const Request& request, const WatchOptions& options) {
  CameraOperations& operations = session.Operations();
  WatchSignals signals(loop);
  EventOutput output(options.eventsPath);
  if (!output.Open()) return kExitFailed;

  CameraWatch watch(options.goneAfter);
  // A restarted watch goes on from what the inventory last saw.
  if (Inventory* inventory = request.inventory != nullptr ? request.inventory->Get() : nullptr) {
    if (const auto known = inventory->LatestScan()) watch.Remember(*known);
  }

  bool metricsTold = false, eventsTold = false;
  std::uint64_t linesLost = 0;
  std::uint64_t scans = 0;
  while (!signals.StopAsked()) {
    const auto started = std::chrono::steady_clock::now();
    const Status searched = operations.Search(request.scanTime, [&] { return signals.StopAsked(); });
    if (!searched) {
      Explain(DiagnoseScan(false, searched, request.network));
      return kExitFailed;
    }
    // A scan ended by the stop would tell of cameras gone that only had not answered yet.
    if (signals.StopAsked()) break;
    const auto ended = std::chrono::steady_clock::now();
    const InventoryTime at = InventoryNow();
    ++scans;

    const CameraTable& table = operations.Table();
    std::vector<SeenCamera> seen;
    for (int row = 0; row < table.RowCount(); ++row) {
      if (table.Row(row).answered) seen.push_back(SeenOf(table.Row(row)));
    }
    if (signals.TakeReopen()) output.Open();
    // A flooding source's records answer nothing, so `seen` holds none of
    // them: the source itself is told once, and counted in the metrics.
    const std::vector<FloodingSource> floods = operations.Floods();
    std::vector<std::string> lines;
    for (const WatchEvent& event : watch.Scan(seen, at, floods)) lines.push_back(EventJson(event, at).dump());
    int writeError = 0;
    if (const std::size_t lost = output.WriteScan(lines, writeError); lost > 0) {
      linesLost += lost;
      if (!eventsTold) {
        eventsTold = true;  // said once; the metrics count every line lost
        std::cerr << "norvane-cli: " << lost << " event line(s) lost: " << ForStderr(output.Name()) << ": "
                  << std::strerror(writeError) << " (said once; norvane_watch_write_errors_total counts every line "
                  << "lost)\n";
      }
    }

    const auto durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(ended - started).count();
    if (request.inventory != nullptr) RecordSeen(*request.inventory, seen, durationMs);
    if (!options.metricsPath.empty()) {
      const WatchFigures figures{
          &seen, static_cast<double>(durationMs) / 1000.0, at, watch.GoneCount(), scans, linesLost, floods.size()};
      if (const Status written = WriteFileAtomically(options.metricsPath, PrometheusMetrics(figures));
          !written && !metricsTold) {
        metricsTold = true;  // said once; the next scan tries again
        std::cerr << "norvane-cli: " << ForStderr(written.GetError().Message()) << "\n";
      }
    }
    // The next scan starts `every` after this one started, never before this one ended.
    loop.RunUntil([&] { return signals.StopAsked(); }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           started + options.every - std::chrono::steady_clock::now()));
  }
  return kExitDone;
}

}  // namespace norvane::cli
