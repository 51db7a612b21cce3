// A neighbour that sprays the reply port with made-up cameras from one
// address of its own (each record with a MAC address of its own and no tick),
// for bench/spray_watch.sh. It opens a socket: run it through
// scripts/in-private-netns.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

#include "FloodSender.h"
#include "discovery/CameraText.h"

int main(int argc, char** argv) {
  CLI::App app{"Sprays the reply port with made-up cameras from one address"};
  std::string from = "127.0.0.99";
  int perSecond = 50'000;
  double seconds = 600;
  app.add_option("--from", from, "The address the records come from");
  app.add_option("--per-second", perSecond, "Records a second")->check(CLI::Range(1, 1'000'000));
  app.add_option("--seconds", seconds, "How long to spray")->check(CLI::Range(1.0, 86'400.0));
  CLI11_PARSE(app, argc, argv);
  const auto address = norvane::ParseIpv4(from);
  if (!address) {
    std::fprintf(stderr, "spray_sender: %s is no IPv4 address\n", from.c_str());
    return 2;
  }
  norvane::testing::FloodPlan plan;
  plan.malformed = 0;
  plan.madeUpCameras = static_cast<int>(perSecond * seconds);
  plan.perSecond = perSecond;
  plan.from = *address;
  const norvane::testing::FloodSender sender(plan);
  while (!sender.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::printf("%d records sent\n", sender.Sent());
  return sender.Sent() > 0 ? 0 : 1;
}
