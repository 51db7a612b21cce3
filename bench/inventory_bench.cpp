// The inventory at the camera table's row cap: how long a scan of 20,000
// cameras takes to write (each in one transaction), how large the file grows
// over many scans with a share of cameras changing each time, and how fast
// diff answers. No network: the scans are made up.
//
//   build/bench/inventory_bench --cameras 20000 --scans 1000 --changes 0.01
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "ProcessMemory.h"
#include "inventory/Inventory.h"

using namespace norvane;

namespace {

// Fills a new inventory in a temporary folder with scans of an invented fleet, then reports write
// times, file size, diff times and peak memory. Run builds the fleet once, changes a few cameras
// in place before each later scan and hands the whole fleet to RecordScan. The diffs are timed
// after the last write, so they work on the fully grown file. Clock readings enclose just the
// inventory calls, which keeps the making of test data out of the times.
double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its own copy, so sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values: of 1, 2, 3, 4 it returns 3. An empty list gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::uintmax_t FilesSize(const std::string& path) {
  std::uintmax_t size = 0;
  // SQLite in write-ahead mode keeps recent pages in a -wal file and its index in -shm, so the
  // database file alone could understate the space in use.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // With an error_code, file_size reports an absent file instead of throwing, and that part adds
    // nothing.
    std::error_code error;
    const auto part = std::filesystem::file_size(path + suffix, error);
    if (!error) size += part;
  }
  return size;
}

}  // namespace

int Run(int argc, char** argv) {
  CLI::App app{"Writes made-up scans to an inventory and measures it"};
  int cameras = 20000, scans = 1000;
  double changes = 0.01;
  app.add_option("--cameras", cameras, "Cameras a scan sees (default 20000)");
  app.add_option("--scans", scans, "Scans written (default 1000)");
  app.add_option("--changes", changes, "Share of cameras with a changed field in each scan (default 0.01)");
  CLI11_PARSE(app, argc, argv);

  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/norvane-inventory-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  const std::string path = std::string(dir) + "/inventory.sqlite";
  Result<Inventory> inventory = Inventory::Open(path);
  if (!inventory) {
    std::fprintf(stderr, "%s\n", inventory.GetError().Message().c_str());
    return 1;
  }
  std::vector<SeenCamera> fleet;
  for (int n = 0; n < cameras; ++n) {
    char mac[18], ip[16];
    // The three low bytes of n become the end of both addresses, so they stay distinct up to
    // 16,777,216 cameras. For n = 300 they are 0, 1 and 44: 02:4E:56:00:01:2C and 10.0.1.44.
    std::snprintf(mac, sizeof mac, "02:4E:56:%02X:%02X:%02X", (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
    std::snprintf(ip, sizeof ip, "10.%d.%d.%d", (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
    fleet.push_back({mac,
                     ip,
                     "eth0",
                     {{"ip", ip},
                      {"gateway", "10.0.0.1"},
                      {"netmask", "255.0.0.0"},
                      {"dns1", "10.0.0.53"},
                      {"dns2", "0.0.0.0"},
                      {"http_port", "80"},
                      {"rtsp_port", "554"},
                      {"firmware", "2.0.1"},
                      {"auto_ip", "false"},
                      {"dhcp", "false"},
                      {"user_id", "camera"},
                      {"flags", ""}}});
  }
  // The fixed seed picks the same cameras in each run with the same options, so runs can be
  // compared.
  std::mt19937 random(1);
  std::vector<double> writes;
  // Kept apart from writes because the first scan meets an empty inventory, and its time would
  // distort the figures for later scans.
  double first = 0;
  for (int scan = 0; scan < scans; ++scan) {
    if (scan > 0) {
      // The fraction is cut off: 0.01 of 20000 gives 200 changes, but 0.01 of 50 gives none.
      const int changed = static_cast<int>(changes * cameras);
      for (int i = 0; i < changed; ++i) {
        // Cameras are drawn with replacement, so repeats can leave fewer distinct cameras changed
        // than the count above.
        SeenCamera& camera = fleet[random() % fleet.size()];
        // The scan number makes the new name differ from any the camera had before.
        camera.values["user_id"] = "camera-" + std::to_string(scan);
      }
    }
    const auto started = std::chrono::steady_clock::now();
    const Result<std::int64_t> written = inventory->RecordScan(fleet, 1'000'000 + scan * 60, 15000);
    const double ms = Millis(std::chrono::steady_clock::now() - started);
    if (!written) {
      std::fprintf(stderr, "%s\n", written.GetError().Message().c_str());
      return 1;
    }
    (scan == 0 ? first : writes.emplace_back(ms)) = ms;
  }
  std::vector<double> diffs;
  for (int i = 0; i < 5; ++i) {
    const auto started = std::chrono::steady_clock::now();
    const Result<ScanDiff> diff = inventory->DiffLatest();
    diffs.push_back(Millis(std::chrono::steady_clock::now() - started));
    if (!diff) return 1;
  }
  const auto memory = norvane::bench::ReadProcessMemory();
  std::printf("%d cameras, %d scans, %.1f %% changed per scan\n", cameras, scans, changes * 100);
  std::printf("first scan written: %.1f ms\n", first);
  std::printf("later scans written: median %.1f ms, slowest %.1f ms\n", Median(writes),
              writes.empty() ? 0 : *std::max_element(writes.begin(), writes.end()));
  std::printf("inventory file: %.1f MiB\n", static_cast<double>(FilesSize(path)) / (1024 * 1024));
  std::printf("diff of the last two scans: median %.1f ms\n", Median(diffs));
  std::printf("peak memory of this process: %.1f MiB\n", static_cast<double>(memory.peakKiB) / 1024);
  std::filesystem::remove_all(dir);
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "inventory_bench: %s\n", e.what());
  }
  return 1;
}
