// Scale run of the receive side: a fleet of simulated cameras answers a series
// of searches, and we count what reaches the user-interface thread and how late.
// Each reply carries its send time (the simulator's --stamp-replies), so the
// delay covers the kernel queue, the receive thread and the hand-over.
#include <time.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"

using namespace norvane;

namespace {

std::uint64_t MonotonicNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t SendStamp(const CameraPacket& p) {
  std::uint64_t ns = 0;
  for (std::size_t i = 0; i < 8; ++i) ns = (ns << 8) | p.bytes[fields::reserved2.offset + i];
  return ns;
}

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Receive pipeline scale run against norvane-camsim"};
  int cameras = 1000, searches = 10, intervalMs = 300;
  std::size_t batch = UdpCameraTransport::kMaxBatch;
  app.add_option("--cameras", cameras);
  app.add_option("--searches", searches);
  app.add_option("--interval-ms", intervalMs);
  app.add_option("--batch", batch, "Records per hand-over at most (1: one post per datagram)");
  CLI11_PARSE(app, argc, argv);

  testing::CamsimProcess sim({"--cameras", std::to_string(cameras), "--stamp-replies"});
  if (!sim.Error().empty()) {
    std::fprintf(stderr, "%s\n", sim.Error().c_str());
    return 1;
  }

  PollEventLoop loop;
  UdpCameraTransport transport(loop, {}, batch);
  if (!transport.OpenSendSocket() || !transport.OpenReceiveSocket()) return 1;

  std::vector<double> delaysMs;
  delaysMs.reserve(static_cast<std::size_t>(cameras * searches));
  std::uint64_t handOvers = 0, busyNs = 0;
  const Status receiving = transport.StartReceiveThread([&](CameraTransport::ReplyBatch records) {
    const std::uint64_t start = MonotonicNs();
    ++handOvers;
    for (const CameraReply& r : records) delaysMs.push_back(static_cast<double>(start - SendStamp(r.record)) / 1e6);
    busyNs += MonotonicNs() - start;
  });
  if (!receiving) return 1;

  int sent = 0;
  loop.SetTimer(100, std::chrono::milliseconds(intervalMs), [&] {
    (void)transport.SendPacket(BuildSearchRequest(
        static_cast<std::uint32_t>(MonotonicNs() / 1'000'000)));  // a lost search shows as fewer replies
    if (++sent == searches) {
      loop.KillTimer(100);
      // Late replies are still taken for one more second, as a scan does.
      loop.SetTimer(200, std::chrono::seconds(1), [&] { loop.Quit(); });
    }
  });
  loop.Run();
  transport.StopReceive();
  sim.Stop();

  unsigned long long repliesSent = 0;
  const auto at = sim.Output().find("stopped after ");
  if (at != std::string::npos) repliesSent = std::stoull(sim.Output().substr(at + 14));

  std::printf("cameras %d, searches %d every %d ms, batch %zu\n", cameras, searches, intervalMs, batch);
  std::printf("replies sent by the fleet: %llu\n", repliesSent);
  std::printf("replies reaching the UI thread: %zu (lost: %lld)\n", delaysMs.size(),
              static_cast<long long>(repliesSent) - static_cast<long long>(delaysMs.size()));
  std::printf("hand-overs (posted tasks): %llu\n", static_cast<unsigned long long>(handOvers));
  std::printf("delay send -> UI thread: median %.3f ms, p99 %.3f ms, max %.3f ms\n", Percentile(delaysMs, 0.5),
              Percentile(delaysMs, 0.99), Percentile(delaysMs, 1.0));
  std::printf("UI thread time in hand-overs: %.3f ms\n", static_cast<double>(busyNs) / 1e6);
  return 0;
}
