// Writes the seed corpora of the fuzz targets: valid camera records and a few
// near misses, as the targets' input formats expect them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "discovery/CameraPacket.h"
#include "update/UploadRequest.h"

using namespace norvane;

namespace {

// A valid reply with every mode combination and a run time of its own.
CameraPacket Reply(std::uint8_t n, const char* firmware) {
  CameraPacket p = testing::MakeReply(n, firmware);
  p.Set(fields::flags, n % 4);
  p.Set(fields::runTime, 90061u * n);
  return p;
}

void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Append(std::vector<std::uint8_t>& out, std::uint8_t control, const std::uint8_t* bytes, std::size_t length) {
  out.push_back(control);
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), bytes, bytes + length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "reply_path");
  std::filesystem::create_directories(root / "update_progress");
  std::filesystem::create_directories(root / "upload_request");

  // A reply datagram is led by a control byte: its source (bits 0-1), and
  // whether a search goes out before it (bit 2) or the answer time passes (bit 3).
  const char* firmware[] = {"4352", "1.2.3", "Qor2", "V9", "-1", "\xEC\xB9\xB4"};
  std::vector<std::uint8_t> fleet;
  for (std::uint8_t n = 1; n <= 6; ++n) {
    const CameraPacket p = Reply(n, firmware[n - 1]);
    std::vector<std::uint8_t> one;
    Append(one, 0x04, p.bytes.data(), n % 2 ? CAMERA_PACKET_SIZE : CAMERA_PACKET_SHORT_SIZE);
    Write(root / "reply_path" / ("camera" + std::to_string(n)), one);
    Append(fleet, 0x04, p.bytes.data(), CAMERA_PACKET_SIZE);
    Append(fleet, 0x00, p.bytes.data(), CAMERA_PACKET_SIZE);  // a repeat reply
  }
  Write(root / "reply_path" / "fleet", fleet);
  // One MAC address from two addresses: first both at once (clones), then one
  // falling silent (a move); a record before any search, and one long after.
  const CameraPacket camera = Reply(1, "4352");
  std::vector<std::uint8_t> identities;
  Append(identities, 0x00, camera.bytes.data(), CAMERA_PACKET_SIZE);
  for (int search = 0; search < 3; ++search) {
    Append(identities, 0x04, camera.bytes.data(), CAMERA_PACKET_SIZE);
    Append(identities, 0x01, camera.bytes.data(), CAMERA_PACKET_SIZE);
  }
  for (int search = 0; search < 5; ++search) Append(identities, 0x06, camera.bytes.data(), CAMERA_PACKET_SIZE);
  Append(identities, 0x0A, camera.bytes.data(), CAMERA_PACKET_SIZE);
  Write(root / "reply_path" / "identities", identities);

  // A batch of three cameras going through every state to the end.
  std::vector<std::uint8_t> batch = {3};
  for (std::uint8_t slot = 0; slot < 3; ++slot) {
    for (const auto& [state, percent] : {std::pair{0, 0}, {0, 101}, {1, 101}, {2, 42}, {2, 100}, {3, 100}}) {
      batch.insert(batch.end(), {static_cast<std::uint8_t>(state), slot, slot, 0, static_cast<std::uint8_t>(percent)});
    }
  }
  Write(root / "update_progress" / "batch", batch);

  // The desktop program's exact request, and the standard form post curl sends.
  const std::string image =
      "\x7f"
      "ELF firmware image bytes";
  const std::string exact = BuildUploadHeader("127.10.0.1", image.size(), "fw.bin") + image +
                            std::string(UploadTrailer().begin(), UploadTrailer().end());
  for (std::uint8_t control : std::initializer_list<std::uint8_t>{0x00, 0x05, 0x80}) {
    std::vector<std::uint8_t> seed{control};
    seed.insert(seed.end(), exact.begin(), exact.end());
    Write(root / "upload_request" / ("exact" + std::to_string(control)), seed);
  }
  const std::string form =
      "--b0undary\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"fw.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      image + "\r\n--b0undary--\r\n";
  const std::string post =
      "POST /appupdate.cgi HTTP/1.1\r\nHost: 127.10.0.1\r\nExpect: 100-continue\r\n"
      "Content-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: " +
      std::to_string(form.size()) + "\r\n\r\n" + form;
  std::vector<std::uint8_t> curlSeed{0x81};
  curlSeed.insert(curlSeed.end(), post.begin(), post.end());
  Write(root / "upload_request" / "form", curlSeed);
  return 0;
}
