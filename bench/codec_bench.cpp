// How fast camera records are taken in: length check, copy, validity test, and
// the texts a table row is made of.
#include <benchmark/benchmark.h>

#include <vector>

#include "discovery/CameraPacket.h"
#include "discovery/CameraText.h"

namespace norvane {
namespace {

// Builds one well-formed search reply and times two paths over its bytes: acceptance followed by
// the validity test, and acceptance followed by formatting the nine texts of a row. Each benchmark
// makes its datagram before the timed loop, so building the sample is not part of the figures.
// DoNotOptimize keeps the compiler from dropping results that nothing else reads.
std::vector<std::uint8_t> SampleReply() {
  CameraPacket p;
  p.Set(fields::opcode, OPC_SEARCH_REPLY);
  p.Set(fields::magic, CAMERA_MAGIC);
  p.Set(fields::ipAddr, {192, 168, 0, 150});
  p.Set(fields::macAddr, {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xE5});
  p.Set(fields::netMask, {255, 255, 255, 0});
  p.Set(fields::gateway, {192, 168, 0, 1});
  p.Set(fields::httpPort, 80);
  p.Set(fields::rtspPort, 554);
  p.Set(fields::userId, "camera-0001");
  p.Set(fields::fwVersion, "4352.1");
  p.Set(fields::runTime, 90061);
  return {p.bytes.begin(), p.bytes.end()};
}

void BM_AcceptAndValidate(benchmark::State& state) {
  const std::vector<std::uint8_t> datagram = SampleReply();
  for (auto _ : state) {
    auto record = AcceptDatagram(datagram);
    // The record is tested first, so a refused datagram counts as false and is not dereferenced.
    benchmark::DoNotOptimize(record && IsValidReply(*record));
  }
  // One item is one datagram, so the reported item rate reads as records per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcceptAndValidate);

void BM_ParseRecordToTexts(benchmark::State& state) {
  const std::vector<std::uint8_t> datagram = SampleReply();
  for (auto _ : state) {
    const CameraPacket p = *AcceptDatagram(datagram);
    // SampleReply sets neither DNS field, so those two texts are formatted from what a new packet
    // holds.
    std::string texts[9] = {FormatMacUpper(p.Get(fields::macAddr)),    FormatIpAddr(p.Get(fields::ipAddr)),
                            FormatIpAddr(p.Get(fields::gateway)),      FormatIpAddr(p.Get(fields::netMask)),
                            FormatIpAddr(p.Get(fields::dns1)),         FormatIpAddr(p.Get(fields::dns2)),
                            FormatRunTimeText(p.Get(fields::runTime)), ToDisplayText(p.Get(fields::userId)),
                            ToDisplayText(p.Get(fields::fwVersion))};
    benchmark::DoNotOptimize(texts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseRecordToTexts);

}  // namespace
}  // namespace norvane
