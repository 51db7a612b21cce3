/*
 * Turns the figures of one scan into a single Prometheus text page. Each metric gets its HELP and
 * TYPE lines from Family, then its samples; the per-flag and per-firmware counts are tallied from
 * the cameras' values first, while the rest are copied from the figures. Nothing is kept between
 * calls, so running totals must come in with the figures.
 */
#include "inventory/WatchMetrics.h"

#include <iomanip>
#include <map>
#include <sstream>

#include "discovery/CameraListing.h"
#include "discovery/FleetHealth.h"

namespace norvane {

namespace {

void Family(std::ostringstream& out, const char* name, const char* type, const char* help) {
  out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

std::vector<std::string> FlagsOf(const SeenCamera& camera) {
  const auto it = camera.values.find("flags");
  return it == camera.values.end() ? std::vector<std::string>() : ListingFlagNames(it->second);
}

}  // namespace

std::string PrometheusLabelValue(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string PrometheusMetrics(const WatchFigures& figures) {
  // Static, so the reference below has an empty list to bind to when no cameras were given; the
  // page then reports 0 cameras.
  static const std::vector<SeenCamera> kNone;
  const std::vector<SeenCamera>& seen = figures.seen != nullptr ? *figures.seen : kNone;
  std::ostringstream out;
  // The default of six digits would round a duration of 1234.5678 to 1234.57.
  out << std::setprecision(15);

  Family(out, "norvane_cameras", "gauge", "Cameras that answered the latest scan.");
  out << "norvane_cameras " << seen.size() << '\n';

  // Every flag is written, at 0 too, so an alert on one has a series to watch.
  Family(out, "norvane_cameras_flagged", "gauge", "Cameras of the latest scan carrying a health flag, by flag.");
  std::map<std::string, std::size_t> flagged;
  for (const SeenCamera& camera : seen) {
    // A camera with two flags counts under both, so the flag counts can add up to more than the
    // cameras seen.
    for (const std::string& name : FlagsOf(camera)) ++flagged[name];
  }
  for (const HealthFlag flag : kHealthFlags) {
    const std::string name(ToString(flag));
    out << "norvane_cameras_flagged{flag=\"" << PrometheusLabelValue(name) << "\"} " << flagged[name] << '\n';
  }

  Family(out, "norvane_cameras_by_firmware", "gauge", "Cameras of the latest scan, by the firmware text they report.");
  std::map<std::string, std::size_t> byFirmware;
  for (const SeenCamera& camera : seen) {
    const auto it = camera.values.find("firmware");
    // Cameras without a firmware value share the empty label with those whose text is empty, so
    // these counts add up to the number of cameras seen.
    ++byFirmware[it == camera.values.end() ? std::string() : it->second];
  }
  for (const auto& [firmware, count] : byFirmware) {
    // Escaped only here: the tally is keyed by the raw text.
    out << "norvane_cameras_by_firmware{firmware=\"" << PrometheusLabelValue(firmware) << "\"} " << count << '\n';
  }

  Family(out, "norvane_cameras_gone", "gauge", "Cameras that stopped answering and have not come back.");
  out << "norvane_cameras_gone " << figures.gone << '\n';
  Family(out, "norvane_flooding_sources", "gauge",
         "Addresses of the latest scan that answered for more MAC addresses than cameras do.");
  out << "norvane_flooding_sources " << figures.floodingSources << '\n';
  Family(out, "norvane_scan_duration_seconds", "gauge", "How long the latest scan took.");
  out << "norvane_scan_duration_seconds " << figures.scanSeconds << '\n';
  Family(out, "norvane_last_scan_timestamp_seconds", "gauge", "When the latest scan ended, in seconds since 1970.");
  out << "norvane_last_scan_timestamp_seconds " << figures.endedAt << '\n';
  Family(out, "norvane_scans_total", "counter", "Whole scans since the watch started.");
  // Starts again from 0 with the watch; Prometheus takes a counter that drops as a restart.
  out << "norvane_scans_total " << figures.scans << '\n';
  Family(out, "norvane_watch_write_errors_total", "counter",
         "Event lines lost since the watch started: the system refused to write them (a full disk).");
  out << "norvane_watch_write_errors_total " << figures.writeErrors << '\n';
  return out.str();
}

}  // namespace norvane
