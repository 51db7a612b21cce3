// The user-interface thread's work in one full scan, without the network or a
// window: 5,000 cameras answer each of the 50 searches, the first answers are
// listed and the rest refresh their rows' search ticks. Built against an older
// tree as well (it then hands over bare records), for a before-and-after of
// what the table's bookkeeping costs. Arg 1: an untidy fleet, where cameras 2,
// 4, ..., 200 answer with the MAC address of the camera before them and 202,
// 204, ..., 400 with its IP address.
#include <benchmark/benchmark.h>

#include <vector>

#include "discovery/CameraPacket.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "discovery/ScanCycle.h"
#include "res/ControlIds.h"

#if __has_include("discovery/CameraReply.h")
#define NORVANE_REPLIES_HAVE_ORIGINS 1
#endif

namespace {

using namespace norvane;

constexpr int kCameras = 5000;

// Timers and posts go nowhere: the benchmark hands the replies over itself.
class IdleLoop final : public EventLoop {
 public:
  void Post(Task) override {}
  TimerHandle SetTimer(int, std::chrono::milliseconds, Task) override { return 1; }
  void KillTimer(int) override {}
  bool RunUntil(const std::function<bool()>&, std::chrono::milliseconds) override { return false; }
};

class QuietTransport final : public CameraTransport {
 public:
  Status OpenSendSocket() override { return {}; }
  Status SendPacket(const CameraPacket&) override { return {}; }
  Status OpenReceiveSocket() override { return {}; }
  Status StartReceiveThread(ReplyHandler) override {
    m_scanning = true;
    return {};
  }
  void StopReceive() override { m_scanning = false; }
};

Ipv4Octets AddressOf(int n) {
  return {127, 10, static_cast<std::uint8_t>(n / 250), static_cast<std::uint8_t>(n % 250 + 1)};
}

CameraPacket ReplyOf(int n, bool untidy) {
  const int macOf = untidy && n <= 200 && n % 2 == 0 ? n - 1 : n;
  const int ipOf = untidy && n > 200 && n <= 400 && n % 2 == 0 ? n - 1 : n;
  CameraPacket p;
  p.Set(fields::opcode, OPC_SEARCH_REPLY);
  p.Set(fields::magic, CAMERA_MAGIC);
  p.Set(fields::macAddr,
        {0x02, 0x4E, 0x56, 0x00, static_cast<std::uint8_t>(macOf >> 8), static_cast<std::uint8_t>(macOf)});
  p.Set(fields::ipAddr, AddressOf(ipOf));
  p.Set(fields::netMask, {255, 0, 0, 0});
  p.Set(fields::gateway, {127, 10, 255, 254});
  p.Set(fields::httpPort, 80);
  p.Set(fields::rtspPort, 554);
  p.Set(fields::fwVersion, "1100");
  p.Set(fields::userId, "camera");
  p.Set(fields::runTime, 3600);
  return p;
}

void BM_FullScanOnTheUserInterfaceThread(benchmark::State& state) {
  const bool untidy = state.range(0) != 0;
  std::vector<CameraPacket> records;
  for (int n = 1; n <= kCameras; ++n) records.push_back(ReplyOf(n, untidy));
  std::int64_t rows = 0;
  for (auto _ : state) {
    IdleLoop loop;
    QuietTransport transport;
    CameraTable table;
    std::uint32_t tick = 0;
    ScanCycle scan(loop, transport, table, [&tick] { return tick; });
    (void)scan.Start(false);
    for (std::uint32_t search = 1; search <= SCAN_TICKS; ++search) {
      // Each round answers a search the scan sent, carrying its tick back.
      tick = search * 300;
      scan.OnTimer(TIMER_SCAN);
      for (int n = 1; n <= kCameras; ++n) {
        CameraPacket record = records[static_cast<std::size_t>(n - 1)];
        record.Set(fields::searchTick, tick);
#ifdef NORVANE_REPLIES_HAVE_ORIGINS
        scan.OnCameraReply(
            CameraReply{record, ReplyOrigin{AddressOf(n), "lo", {127, 0, 0, 1}, Ipv4Octets{255, 0, 0, 0}}});
#else
        scan.OnCameraReply(record);
#endif
      }
    }
    rows = table.RowCount();
    scan.Close();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * kCameras * SCAN_TICKS);
}
BENCHMARK(BM_FullScanOnTheUserInterfaceThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
