// One camera's upload over real sockets: a loopback TCP sink plays the camera's
// web server and the test sends its write-progress datagrams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "PrivateNetwork.h"
#include "net/SocketAddress.h"
#include "net/UniqueFd.h"
#include "update/BrellUpdater.h"
#include "update/UploadRequest.h"

namespace norvane {
namespace {

using std::chrono::milliseconds;
constexpr std::uint16_t kHttpPort = 8080;
constexpr std::uint16_t kProgressPort = 59165;

// A camera's web server on a loopback address: takes one connection and keeps
// what it reads, or misbehaves as told.
class CameraSink {
 public:
  enum class Mode {
    Read,   // reads the request to its end, sends `answer` (if any) and closes
    Hold,   // reads the request to its end, sends `answer` (if any) and keeps the connection until the sink goes
    Stall,  // takes the connection and reads nothing
  };
  // `onReceived` hears, on the sink's thread, how many bytes have come so far.
  using OnReceived = std::function<void(std::size_t)>;
  CameraSink(Ipv4Octets address, Mode mode, std::string answer = {}, OnReceived onReceived = nullptr)
      : m_mode(mode), m_answer(std::move(answer)), m_onReceived(std::move(onReceived)) {
    m_listen.Reset(::socket(AF_INET, SOCK_STREAM, 0));
    const int on = 1;
    ::setsockopt(m_listen.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (mode == Mode::Stall) {
      const int small = 4096;  // inherited by the accepted socket
      ::setsockopt(m_listen.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    const sockaddr_in at = MakeSocketAddress(address, kHttpPort);
    EXPECT_EQ(::bind(m_listen.Get(), reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    EXPECT_EQ(::listen(m_listen.Get(), 4), 0);
    m_thread = std::thread([this] { Serve(); });
  }
  ~CameraSink() {
    ::shutdown(m_listen.Get(), SHUT_RDWR);
    {
      const std::lock_guard lock(m_doneMutex);
      m_done = true;
    }
    m_doneSet.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }
  // Everything the uploader sent, once it has closed the connection.
  std::vector<std::uint8_t> ReceivedUntilClosed() {
    if (m_thread.joinable()) m_thread.join();
    return m_bytes;
  }

 private:
  void Serve() {
    pollfd fd{m_listen.Get(), POLLIN, 0};
    if (::poll(&fd, 1, 10'000) <= 0 || m_done) return;
    UniqueFd peer(::accept(m_listen.Get(), nullptr, nullptr));
    if (!peer || m_mode == Mode::Stall) {
      std::unique_lock lock(m_doneMutex);
      m_doneSet.wait(lock, [this] { return m_done.load(); });
      return;
    }
    std::uint8_t buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(peer.Get(), buffer, sizeof buffer, 0);
      if (n <= 0) break;
      m_bytes.insert(m_bytes.end(), buffer, buffer + n);
      if (m_onReceived) m_onReceived(m_bytes.size());
    }
    if (!m_answer.empty()) ::send(peer.Get(), m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
    // The destructor's shutdown of the listener ends this wait.
    if (m_mode == Mode::Hold) ::poll(&fd, 1, -1);
  }

  Mode m_mode;
  std::string m_answer;
  OnReceived m_onReceived;
  UniqueFd m_listen;
  std::atomic<bool> m_done{false};
  std::mutex m_doneMutex;  // the stalled connection waits on it until the sink goes
  std::condition_variable m_doneSet;
  std::vector<std::uint8_t> m_bytes;  // the serving thread's until it ends
  std::thread m_thread;
};

class BrellUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    ASSERT_TRUE(listener.Start(kProgressPort));
  }

  std::unique_ptr<CBrellUpdater> StartUpload(const std::string& address, std::size_t imageSize,
                                             ProgressListener* progress) {
    auto image = std::make_shared<FirmwareImage>();
    image->fileName = "fw.bin";
    image->bytes.resize(imageSize);
    for (std::size_t i = 0; i < imageSize; ++i) image->bytes[i] = static_cast<std::uint8_t>(i % 251);
    lastImage = image;
    auto updater = std::make_unique<CBrellUpdater>(
        UploadTarget{0, 3, address, kHttpPort}, image, progress, timeouts,
        [this](UpdateProgressMsg msg) {
          std::lock_guard lock(mutex);
          messages.push_back(msg);
          arrived.notify_all();
        },
        [this](std::string_view text) {
          if (onTrace) onTrace(text);
          std::lock_guard lock(mutex);
          traces.emplace_back(text);
          arrived.notify_all();
        });
    updater->Start();
    return updater;
  }

  // Waits until a message of `state` has been posted; false after a long wait.
  bool WaitForState(UpdateState state) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& m : messages) {
        if (m.state == state) return true;
      }
      return false;
    });
  }

  // Waits until the uploader has traced a text holding `part`; false after a long wait.
  bool WaitForTrace(const std::string& part) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] {
      return std::any_of(traces.begin(), traces.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
    });
  }

  bool Traced(const std::string& part) {
    std::lock_guard lock(mutex);
    return std::any_of(traces.begin(), traces.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
  }

  // A UDP socket bound to `address` and `port` (0: any free port).
  static UniqueFd BoundUdpSocket(Ipv4Octets address, std::uint16_t port = 0) {
    UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in source = MakeSocketAddress(address, port);
    EXPECT_EQ(::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source), 0);
    return sock;
  }
  static std::uint16_t PortOf(const UniqueFd& sock) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(sock.Get(), reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
  }
  // A write-progress datagram from `sock` to the listener.
  static void SendProgressFrom(const UniqueFd& sock, std::vector<std::uint8_t> bytes) {
    const sockaddr_in to = MakeSocketAddress({127, 0, 0, 1}, kProgressPort);
    ASSERT_EQ(::sendto(sock.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }
  // A write-progress datagram from `from` (a loopback address) to the
  // listener; each address reports from one port of its own, as a camera does.
  void SendProgress(Ipv4Octets from, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(progressSocketsMutex);
    UniqueFd& sock = progressSockets[from];
    if (!sock) sock = BoundUdpSocket(from);
    SendProgressFrom(sock, std::move(bytes));
  }

  std::vector<std::pair<int, int>> States() {
    std::lock_guard lock(mutex);
    std::vector<std::pair<int, int>> out;
    for (const auto& m : messages) out.emplace_back(static_cast<int>(m.state), m.percent);  // states by number
    return out;
  }

  UpdateTimeouts timeouts{milliseconds(2000), milliseconds(300), milliseconds(300)};
  ProgressListener listener;
  std::shared_ptr<FirmwareImage> lastImage;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<UpdateProgressMsg> messages;
  std::vector<std::string> traces;
  // Hears each trace text on the uploader's thread; set before the upload starts.
  std::function<void(std::string_view)> onTrace;
  // The sockets SendProgress reports from, one per address; the cameras' sinks use them too.
  std::mutex progressSocketsMutex;
  std::map<Ipv4Octets, UniqueFd> progressSockets;
};

TEST_F(BrellUpdaterTest, UploadsTheRequestAndFollowsTheCameraToTheEnd) {
  timeouts.writeProgress = milliseconds(10'000);
  CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
  auto updater = StartUpload("127.0.0.1", 10'000, &listener);
  ASSERT_TRUE(WaitForState(UpdateState::kWait));
  for (std::uint8_t b : std::initializer_list<std::uint8_t>{0, 10, 10, 5, 99}) SendProgress({127, 0, 0, 1}, {b});
  SendProgress({127, 0, 0, 1}, {100, 1, 2});  // only the first byte counts
  ASSERT_TRUE(WaitForState(UpdateState::kFinish));

  using S = std::pair<int, int>;
  // The bytes alone would make 101 % and 106 %; 100 % waits for the camera, which closes once it has read them all.
  const std::vector<S> expected = {{0, 0},   {0, 14}, {0, 29}, {0, 43}, {0, 58}, {0, 72}, {0, 87},  {0, 99}, {0, 100},
                                   {1, 100}, {2, 0},  {2, 10}, {2, 10}, {2, 5},  {2, 99}, {2, 100}, {3, 100}};
  EXPECT_EQ(States(), expected);
  for (const auto& m : messages) {
    EXPECT_EQ(m.slot, 0);
    EXPECT_EQ(m.row, 3);
  }
  updater.reset();
  std::vector<std::uint8_t> wire;
  const std::string header = BuildUploadHeader("127.0.0.1", 10'000, "fw.bin");
  wire.insert(wire.end(), header.begin(), header.end());
  wire.insert(wire.end(), lastImage->bytes.begin(), lastImage->bytes.end());
  wire.insert(wire.end(), UploadTrailer().begin(), UploadTrailer().end());
  EXPECT_EQ(camera.ReceivedUntilClosed(), wire);
}

TEST_F(BrellUpdaterTest, WriteProgressIsASignedByteAndAHundredOrMoreEndsIt) {
  timeouts.writeProgress = milliseconds(10'000);
  CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
  auto updater = StartUpload("127.0.0.1", 3000, &listener);
  ASSERT_TRUE(WaitForState(UpdateState::kWait));
  SendProgress({127, 0, 0, 1}, {0xC8});  // reads as -56: a percentage, not the end
  SendProgress({127, 0, 0, 1}, {0x78});  // 120: finished
  ASSERT_TRUE(WaitForState(UpdateState::kFinish));
  const auto states = States();
  const std::vector<std::pair<int, int>> tail(states.end() - 4, states.end());
  EXPECT_EQ(tail,
            (std::vector<std::pair<int, int>>{{1, states[states.size() - 5].second}, {2, -56}, {2, 100}, {3, 100}}));
}

TEST_F(BrellUpdaterTest, EveryFaultEndsInFail) {
  const struct {
    const char* name;
    bool server;
    CameraSink::Mode mode;
    std::size_t imageSize;
    Ipv4Octets progressFrom;  // {0,0,0,0}: no progress at all
    bool listening;
    const char* reason;
    bool taken;  // the camera confirmed that it has the whole request: the upload shows 100 %
  } cases[] = {
      {"connection refused", false, CameraSink::Mode::Read, 5000, {}, true, "no connection to the camera", false},
      {"camera stops reading", true, CameraSink::Mode::Stall, 16 << 20, {}, true, "the upload broke off", false},
      // Every send returns: the kernels' buffers hold what the camera never reads.
      {"camera stops reading, the rest fits the buffers",
       true,
       CameraSink::Mode::Stall,
       256 << 10,
       {},
       true,
       "the upload broke off",
       false},
      {"camera never reports", true, CameraSink::Mode::Read, 5000, {}, true, "no write progress from the camera", true},
      {"camera neither answers nor closes nor reports",
       true,
       CameraSink::Mode::Hold,
       5000,
       {},
       true,
       "no write progress from the camera",
       false},
      {"progress from another address",
       true,
       CameraSink::Mode::Read,
       5000,
       {127, 0, 0, 2},
       true,
       "no write progress from the camera",
       true},
      {"no progress port", true, CameraSink::Mode::Read, 5000, {}, false, "no write-progress port", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    std::unique_ptr<CameraSink> camera;
    if (c.server) camera = std::make_unique<CameraSink>(Ipv4Octets{127, 0, 0, 1}, c.mode);
    ProgressListener closed;
    auto updater = StartUpload("127.0.0.1", c.imageSize, c.listening ? &listener : &closed);
    if (c.progressFrom[0] != 0) {
      ASSERT_TRUE(WaitForState(UpdateState::kWait)) << c.name;
      SendProgress(c.progressFrom, {50});
    }
    EXPECT_TRUE(WaitForState(UpdateState::kFail)) << c.name;
    const auto states = States();
    EXPECT_EQ(states.front(), (std::pair<int, int>{static_cast<int>(UpdateState::kUpload), 0})) << c.name;
    EXPECT_EQ(states.back().first, static_cast<int>(UpdateState::kFail)) << c.name << ": the last word";
    for (const auto& [state, percent] : states) EXPECT_NE(state, static_cast<int>(UpdateState::kWriting)) << c.name;
    EXPECT_EQ(messages.back().reason, c.reason);
    const bool showed100 = std::find(states.begin(), states.end(),
                                     std::pair<int, int>{static_cast<int>(UpdateState::kUpload), 100}) != states.end();
    EXPECT_EQ(showed100, c.taken);
    updater.reset();
  }
}

TEST_F(BrellUpdaterTest, CamerasWritingAtTheSameTimeAllFinish) {
  timeouts.writeProgress = milliseconds(10'000);
  CameraSink first({127, 0, 0, 1}, CameraSink::Mode::Read);
  CameraSink second({127, 0, 0, 2}, CameraSink::Mode::Read);
  auto a = StartUpload("127.0.0.1", 4000, &listener);
  auto b = StartUpload("127.0.0.2", 4000, &listener);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20), [&] {
      return std::count_if(messages.begin(), messages.end(), [](auto& m) { return m.state == UpdateState::kWait; }) ==
             2;
    }));
  }
  for (std::uint8_t p : std::initializer_list<std::uint8_t>{30, 60, 100}) {
    SendProgress({127, 0, 0, 2}, {p});
    SendProgress({127, 0, 0, 1}, {p});
  }
  std::unique_lock lock(mutex);
  EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20), [&] {
    return std::count_if(messages.begin(), messages.end(), [](auto& m) { return m.state == UpdateState::kFinish; }) ==
           2;
  }));
}

TEST_F(BrellUpdaterTest, WriteProgressCountsOnlyFromTheCamerasAddressAndThePortItFirstReportedFrom) {
  // The camera reports 10 from a port of its own; a forged 100 follows, then
  // the camera's 20 and 100. Only the camera's own reports may move its row.
  timeouts.writeProgress = milliseconds(10'000);
  const struct {
    const char* name;
    Ipv4Octets forgedFrom;
    bool cameraPortNumber;  // the forger binds the port number the camera reports from
  } cases[] = {
      {"the camera's address, another port", {127, 0, 0, 1}, false},
      {"another address, the camera's port number", {127, 0, 0, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
    auto updater = StartUpload("127.0.0.1", 5000, &listener);
    ASSERT_TRUE(WaitForState(UpdateState::kWait));
    const UniqueFd reports = BoundUdpSocket({127, 0, 0, 1});
    const UniqueFd forger = BoundUdpSocket(c.forgedFrom, c.cameraPortNumber ? PortOf(reports) : 0);
    SendProgressFrom(reports, {10});
    SendProgressFrom(forger, {100});
    SendProgressFrom(reports, {20});
    SendProgressFrom(reports, {100});
    ASSERT_TRUE(WaitForState(UpdateState::kFinish));
    const auto states = States();
    const std::vector<std::pair<int, int>> tail(states.end() - 5, states.end());
    EXPECT_EQ(tail, (std::vector<std::pair<int, int>>{{1, 100}, {2, 10}, {2, 20}, {2, 100}, {3, 100}}));
    updater.reset();
  }
}

TEST_F(BrellUpdaterTest, ProgressThatKeepsTricklingInEndsAtTheWriteLimit) {
  // A "50" from the camera's own address and port every 20 ms: each comes well
  // within the write-progress time-out, so only the overall limit can end it.
  timeouts.writeProgress = milliseconds(10'000);
  timeouts.writeLimit = milliseconds(1500);
  CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
  auto updater = StartUpload("127.0.0.1", 5000, &listener);
  ASSERT_TRUE(WaitForState(UpdateState::kWait));
  const UniqueFd reports = BoundUdpSocket({127, 0, 0, 1});
  bool failed = false;
  for (int sent = 0; sent < 1000 && !failed; ++sent) {  // the guard: 20 s
    SendProgressFrom(reports, {50});
    std::unique_lock lock(mutex);
    failed = arrived.wait_for(lock, milliseconds(20), [&] { return messages.back().state == UpdateState::kFail; });
  }
  ASSERT_TRUE(failed) << "the write went on";
  std::lock_guard lock(mutex);
  EXPECT_EQ(messages.back().reason, "the write did not end within 1.5 s");
  EXPECT_EQ(messages.back().percent, 50);
  EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](auto& m) { return m.state == UpdateState::kFinish; }));
}

TEST_F(BrellUpdaterTest, DestroyingAnUploaderThatWaitsEndsItAtOnceAndSilently) {
  timeouts.writeProgress = milliseconds(60'000);
  CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
  auto updater = StartUpload("127.0.0.1", 5000, &listener);
  ASSERT_TRUE(WaitForState(UpdateState::kWait));
  const std::size_t before = States().size();
  updater.reset();  // returns long before the 60 s time-out, or this test times out
  EXPECT_EQ(States().size(), before) << "nothing is posted for a window that is going";
}

TEST_F(BrellUpdaterTest, ACameraThatRefusesTheRequestFailsWithoutWaitingForProgress) {
  // Far longer than the wait below: only the answer can end these updates in time.
  timeouts.writeProgress = milliseconds(60'000);
  const struct {
    const char* name;
    CameraSink::Mode mode;
    std::string answer;
    std::string statusLine;
  } cases[] = {
      {"400, connection kept", CameraSink::Mode::Hold, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"503, then closed", CameraSink::Mode::Read, "HTTP/1.0 503 Service Unavailable\r\n\r\n",
       "HTTP/1.0 503 Service Unavailable"},
      {"100 Continue, then 413", CameraSink::Mode::Hold,
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 413 Payload Too Large\r\n\r\n", "HTTP/1.1 413 Payload Too Large"},
  };
  for (const auto& c : cases) {
    messages.clear();
    traces.clear();
    CameraSink camera({127, 0, 0, 1}, c.mode, c.answer);
    auto updater = StartUpload("127.0.0.1", 5000, &listener);
    ASSERT_TRUE(WaitForState(UpdateState::kFail)) << c.name;
    const auto states = States();
    ASSERT_GE(states.size(), 2u) << c.name;
    // A refusal is no confirmation: the upload never shows 100 % nor "Wait..".
    EXPECT_EQ(states[states.size() - 2], (std::pair<int, int>{static_cast<int>(UpdateState::kUpload), 99}))
        << c.name << ": straight from the upload";
    EXPECT_EQ(states.back(),
              (std::pair<int, int>{static_cast<int>(UpdateState::kFail), states[states.size() - 2].second}))
        << c.name << ": the last word";
    EXPECT_TRUE(Traced("[127.0.0.1] Camera Answered : " + c.statusLine + " \n")) << c.name;
    EXPECT_FALSE(Traced("Timeout")) << c.name;
    updater.reset();
  }
}

TEST_F(BrellUpdaterTest, ACameraThatAcceptsOrSaysNothingIsFollowedToTheEnd) {
  timeouts.writeProgress = milliseconds(60'000);
  const struct {
    const char* name;
    CameraSink::Mode mode;
    std::string answer;
    std::string trace;  // what the uploader notes about the answer; empty: nothing
  } cases[] = {
      {"200, connection kept", CameraSink::Mode::Hold, "HTTP/1.1 200 OK\r\n\r\n",
       "[127.0.0.1] Camera Answered : HTTP/1.1 200 OK \n"},
      {"204, then closed", CameraSink::Mode::Read, "HTTP/1.1 204 No Content\r\n\r\n",
       "[127.0.0.1] Camera Answered : HTTP/1.1 204 No Content \n"},
      {"closes without answering", CameraSink::Mode::Read, "", "[127.0.0.1] Camera Closed Without Answer \n"},
      {"answers without a status line", CameraSink::Mode::Read, "<html>OK</html>",
       "[127.0.0.1] Camera Answer Without Status Line \n"},
      {"neither answers nor closes", CameraSink::Mode::Hold, "", ""},
  };
  for (const auto& c : cases) {
    messages.clear();
    traces.clear();
    CameraSink camera({127, 0, 0, 1}, c.mode, c.answer);
    auto updater = StartUpload("127.0.0.1", 5000, &listener);
    // A camera that says nothing confirms the upload by its first report only.
    ASSERT_TRUE(WaitForTrace("Last File Data FINISH")) << c.name;
    if (!c.trace.empty()) {
      ASSERT_TRUE(WaitForTrace(c.trace)) << c.name;
    }
    for (std::uint8_t p : std::initializer_list<std::uint8_t>{0, 50, 100}) SendProgress({127, 0, 0, 1}, {p});
    ASSERT_TRUE(WaitForState(UpdateState::kFinish)) << c.name;
    const auto states = States();
    const int uploaded = states[states.size() - 6].second;  // the last upload percentage
    EXPECT_EQ(uploaded, 100) << c.name;
    const std::vector<std::pair<int, int>> tail(states.end() - 5, states.end());
    EXPECT_EQ(tail, (std::vector<std::pair<int, int>>{{1, uploaded}, {2, 0}, {2, 50}, {2, 100}, {3, 100}})) << c.name;
    EXPECT_EQ(Traced("Camera Answer") || Traced("Camera Closed"), !c.trace.empty()) << c.name;
    updater.reset();
  }
}

// The upload percentages as posted when each chunk is counted on its own: the
// first segment, then every chunk in turn, a post whenever the percentage
// rises, at most 99 %; then 100 % once the camera has confirmed the upload.
std::vector<int> PerChunkPercentages(const std::string& header, std::span<const std::uint8_t> image) {
  std::vector<int> posted{0};
  std::int64_t sent = 0;
  UploadStream stream(header, image);
  for (auto chunk = stream.Next(); !chunk.empty(); chunk = stream.Next()) {
    sent += static_cast<std::int64_t>(chunk.size());
    const int percent = std::min(UploadPercent(static_cast<std::int64_t>(image.size()), sent), 99);
    if (percent > posted.back()) posted.push_back(percent);
  }
  posted.push_back(100);
  return posted;
}

TEST_F(BrellUpdaterTest, ManyChunksToASystemCallPostTheSamePercentagesAndSendTheSameBytes) {
  // 100 bytes end inside the first segment; 1,001,275 cut the trailer across
  // the last two chunks (869 bytes go with the header, then 689 chunks and
  // 22 trailer bytes, then the trailer's last 30); 6 MiB and a few need more
  // than one gather.
  for (std::size_t size : {100u, 10'000u, 1'001'275u, (6u << 20) + 3u}) {
    messages.clear();
    traces.clear();
    CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
    auto updater = StartUpload("127.0.0.1", size, &listener);
    ASSERT_TRUE(WaitForState(UpdateState::kWait)) << size;
    const std::string header = BuildUploadHeader("127.0.0.1", size, "fw.bin");
    std::vector<std::uint8_t> wire(header.begin(), header.end());
    wire.insert(wire.end(), lastImage->bytes.begin(), lastImage->bytes.end());
    wire.insert(wire.end(), UploadTrailer().begin(), UploadTrailer().end());
    EXPECT_TRUE(camera.ReceivedUntilClosed() == wire) << size << " bytes: the bytes on the wire differ";

    std::vector<int> posted;
    for (const auto& [state, percent] : States()) {
      if (state == static_cast<int>(UpdateState::kUpload)) posted.push_back(percent);
    }
    EXPECT_EQ(posted, PerChunkPercentages(header, lastImage->bytes)) << size;
    if (size == 10'000) {
      EXPECT_EQ(posted, (std::vector<int>{0, 14, 29, 43, 58, 72, 87, 99, 100}));
    }
    updater.reset();
  }
}

TEST_F(BrellUpdaterTest, EveryChunkIsTracedInItsOwnWordsButManyInOneCall) {
  const std::size_t size = 1'001'275;
  CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read);
  auto updater = StartUpload("127.0.0.1", size, &listener);
  ASSERT_TRUE(WaitForState(UpdateState::kWait));
  const std::string header = BuildUploadHeader("127.0.0.1", size, "fw.bin");
  UploadStream stream(header, lastImage->bytes);
  char line[256];
  std::snprintf(line, sizeof line, "[127.0.0.1] Html Header Post : File Size=%zu \n", stream.HeadSize());
  std::string expected = line;
  std::snprintf(line, sizeof line, "[127.0.0.1] Content Data : File  ContentSize = %zu \n", stream.ContentSize());
  expected += line;
  stream.Next();
  int index = 0;
  std::size_t position = 0;
  for (auto chunk = stream.Next(); !chunk.empty(); chunk = stream.Next(), ++index) {
    std::snprintf(line, sizeof line, "[127.0.0.1] Send Data : Index = %d, CRC=0, Len=%zu Pos=%zu \n", index,
                  chunk.size(), position);
    expected += line;
    position += chunk.size();
  }
  std::snprintf(line, sizeof line, "[127.0.0.1] Last File Data FINISH!!! ::::  %d, 0\n", index);
  expected += line;
  ASSERT_EQ(index, 690) << "689 chunks of the image, then the trailer's end";

  std::string traced;
  std::size_t callsWithChunks = 0;
  {
    std::lock_guard lock(mutex);
    for (const std::string& text : traces) {
      if (traced.size() >= expected.size()) break;  // the wait's texts follow
      traced += text;
      if (text.find("Send Data : Index") != std::string::npos) ++callsWithChunks;
    }
  }
  EXPECT_EQ(traced, expected);
  EXPECT_LT(callsWithChunks, static_cast<std::size_t>(index) / 2) << "one call to the debug sink per system call";
}

TEST_F(BrellUpdaterTest, ReportsThatComeBeforeTheLastSendHasReturnedAreKept) {
  // A camera that writes at once may report before the uploader has seen its
  // last sendmsg return. The uploader is held right there (in its trace of the
  // last send) until the camera's reports have been through the listener: a
  // probe datagram sent after them, from an address of the test's own, shows it.
  timeouts.writeProgress = milliseconds(60'000);
  const in_addr_t probe = ::inet_addr("127.0.0.9");
  std::mutex probeMutex;
  std::condition_variable probeArrived;
  bool probeHeard = false;
  listener.Register(probe, [&](std::int8_t) {
    std::lock_guard lock(probeMutex);
    probeHeard = true;
    probeArrived.notify_all();
  });
  onTrace = [&](std::string_view text) {
    if (text.find("Last File Data FINISH") == std::string_view::npos) return;
    std::unique_lock lock(probeMutex);
    probeArrived.wait_for(lock, std::chrono::seconds(20), [&] { return probeHeard; });
  };
  for (std::size_t size : {100u, 3u << 20}) {
    messages.clear();
    probeHeard = false;
    const std::size_t requestSize = BuildUploadHeader("127.0.0.1", size, "fw.bin").size() + size +
                                    UploadTrailer().size();
    CameraSink camera({127, 0, 0, 1}, CameraSink::Mode::Read, "", [&](std::size_t received) {
      if (received != requestSize) return;
      SendProgress({127, 0, 0, 1}, {0});
      SendProgress({127, 0, 0, 1}, {100});
      SendProgress({127, 0, 0, 9}, {1});
    });
    auto updater = StartUpload("127.0.0.1", size, &listener);
    ASSERT_TRUE(WaitForState(UpdateState::kFinish)) << size << " bytes: the reports were lost";
    const auto states = States();
    const std::vector<std::pair<int, int>> tail(states.end() - 4, states.end());
    EXPECT_EQ(tail,
              (std::vector<std::pair<int, int>>{{1, states[states.size() - 5].second}, {2, 0}, {2, 100}, {3, 100}}))
        << size << ": the wait comes first, then the reports that came early";
    updater.reset();
  }
  listener.Unregister(probe);
}

}  // namespace
}  // namespace norvane
