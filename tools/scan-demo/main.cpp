// norvane-scan-demo: one search cycle from the command line, printing each
// camera that answers once. A small look at the discovery path without windows.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <set>

#include "base/DisplayText.h"
#include "discovery/CameraText.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"

using namespace norvane;

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"Search the local network for cameras and list each one once"};
  int seconds = 3;
  app.add_option("--seconds", seconds, "How long to search")->check(CLI::Range(1, 60));
  CLI11_PARSE(app, argc, argv);

  PollEventLoop loop;
  UdpCameraTransport transport(loop);
  auto fail = [](const Status& status) {
    std::fprintf(stderr, "norvane-scan-demo: %s\n", status.GetError().Message().c_str());
    return 1;
  };
  if (const Status opened = transport.OpenSendSocket(); !opened) return fail(opened);
  if (const Status opened = transport.OpenReceiveSocket(); !opened) return fail(opened);

  std::printf("%-17s  %-15s  %-6s  %-12s  %s\n", "MAC Address", "IP Address", "HTTP", "FW Ver.", "Run Time");
  std::set<MacBytes> listed;
  const Status receiving = transport.StartReceiveThread([&](const CameraTransport::ReplyBatch& replies) {
    for (const CameraReply& reply : replies) {
      const CameraPacket& p = reply.record;
      if (!IsValidReply(p) || !listed.insert(p.Get(fields::macAddr)).second) continue;
      std::printf("%-17s  %-15s  %-6u  %-12s  %s\n", FormatMacUpper(p.Get(fields::macAddr)).c_str(),
                  FormatIpAddr(p.Get(fields::ipAddr)).c_str(), p.Get(fields::httpPort),
                  EscapeForDisplay(p.Get(fields::fwVersion)).c_str(),
                  FormatRunTimeText(p.Get(fields::runTime)).c_str());
    }
    std::fflush(stdout);
  });
  if (!receiving) return fail(receiving);

  std::uint32_t tick = 0;
  loop.SetTimer(100, std::chrono::milliseconds(300), [&] {
    if (const Status sent = transport.SendPacket(BuildSearchRequest(tick += 300)); !sent) fail(sent);
  });
  loop.RunFor(std::chrono::seconds(seconds));
  transport.StopReceive();
  std::printf("%zu camera(s) found\n", listed.size());
  return 0;
}

}  // namespace

// Whatever escapes (a full disk, memory running out) ends the run with a message
// and a failure status, not an abort and a core dump.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scan-demo: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "scan-demo: stopped by an unknown error\n");
  }
  return 1;
}
