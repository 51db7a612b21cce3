/*
 * Runs the cameras' TCP listeners and the connections accepted on them through callbacks on one
 * event loop. Start opens the listeners and the sweep timer; a readable listener accepts
 * connections into m_connections, keyed by descriptor, and each readable connection is driven
 * until it reports that it is done. Connections report back through the Observer methods, which
 * log and, for an accepted upload, begin the write whose end comes back to OnWriteDone.
 * m_listeners and m_uploadsSeen are indexed by the 0-based camera number and keep the size the
 * fleet had at construction.
 */
#include "HttpUploadServer.h"

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SourcedDatagram.h"
#include "discovery/CameraText.h"
#include "net/SocketAddress.h"

namespace norvane::camsim {

// m_progress is built from m_settings, not from the parameter, which has been moved from by then.
// This relies on m_settings being declared before m_progress in the class.
HttpUploadServer::HttpUploadServer(PollEventLoop& loop, CameraFleet& fleet, UploadSettings settings, DatagramLog* log)
    : m_loop(loop),
      m_fleet(fleet),
      m_settings(std::move(settings)),
      m_log(log),
      m_progress(loop, fleet, m_settings.progressPort, m_settings.replyPort, m_settings.writeTime),
      m_listeners(fleet.Size()),
      m_uploadsSeen(fleet.Size(), 0) {
  m_progress.SetOnReportSent([this](std::size_t camera, std::uint8_t percent) {
    Log(WriteProgressLine(MsSinceStart(SimClock::now()), camera, m_fleet.At(camera).Mac(), percent));
  });
  m_progress.SetOnWriteDone(
      [this](std::size_t camera, const WriteProgress::WriteEnd& end) { OnWriteDone(camera, end); });
}

double HttpUploadServer::MsSinceStart(SimClock::time_point when) const {
  return std::chrono::duration<double, std::milli>(when - m_startedAt).count();
}

// The timer and listener callbacks capture this, so they must come off the loop before the members
// go. The loop is only referred to and has to outlive the server.
HttpUploadServer::~HttpUploadServer() {
  m_loop.KillTimer(kSweepTimerId);
  m_connections.clear();
  for (std::size_t camera = 0; camera < m_listeners.size(); ++camera) StopListening(camera);
}

std::string HttpUploadServer::Start() {
  if (std::string error = m_progress.Start(); !error.empty()) return error;
  // A fleet larger than the descriptor limit allows still answers searches;
  // only its last cameras go without a listener.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // With a soft limit of 1024 and 256 spare, 768 listeners may open. With a limit of 200 the
  // comparison keeps the unsigned subtraction from wrapping, and the budget is 0.
  const rlim_t budget = limit.rlim_cur > kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : 0;
  rlim_t opened = 0;
  std::size_t camera = 0;
  for (; camera < m_fleet.Size() && opened < budget; ++camera) {
    int error = 0;
    if (std::string text = Listen(camera, error); !text.empty()) {
      // Running out of descriptors despite the budget keeps the listeners opened so far and ends
      // the loop; another error, such as an address that cannot be bound, makes Start fail.
      if (error != EMFILE && error != ENFILE) return text;
      break;
    }
    // A refusing camera gives neither an error text nor a socket, so it uses none of the budget.
    if (m_listeners[camera].socket) ++opened;
  }
  if (camera < m_fleet.Size()) {
    std::fprintf(stderr, "norvane-camsim: out of file descriptors; cameras %zu to %zu have no HTTP listener\n",
                 camera + 1, m_fleet.Size());
  }
  m_loop.SetTimer(kSweepTimerId, kSweepPeriod, [this] { Sweep(); });
  return {};
}

std::string HttpUploadServer::Listen(std::size_t camera, int& error) {
  // A refusing camera has no listener, so the kernel answers a connect with a reset.
  if (m_settings.faults.For(camera).connection == ConnectionFault::kRefuse) return {};
  const CameraSettings& current = m_fleet.At(camera).Current();
  // Built aside and moved into m_listeners only after bind and listen have succeeded, so a failure
  // leaves the camera's entry as it was.
  Listener listener;
  listener.address = m_fleet.At(camera).SourceAddress();
  listener.port = static_cast<std::uint16_t>(current.httpPort);
  const std::string where = FormatIpAddr(listener.address) + ":" + std::to_string(listener.port);
  listener.socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener.socket) {
    error = errno;
    return "HTTP socket for camera " + std::to_string(camera + 1) + ": " + std::strerror(error);
  }
  const int on = 1;
  ::setsockopt(listener.socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = MakeSocketAddress(listener.address, listener.port);
  if (::bind(listener.socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.socket.Get(), SOMAXCONN) != 0) {
    error = errno;
    return "camera " + std::to_string(camera + 1) + " cannot listen on " + where + ": " + std::strerror(error);
  }
  m_loop.WatchReadable(listener.socket.Get(), [this, camera] { OnListenerReadable(camera); });
  m_listeners[camera] = std::move(listener);
  return {};
}

void HttpUploadServer::StopListening(std::size_t camera) {
  Listener& listener = m_listeners[camera];
  // The watch goes before the socket closes, because the kernel may give the same descriptor
  // number to the next socket. Resetting the whole entry also clears paused, so Sweep does not
  // watch a listener that is closed.
  if (listener.socket) m_loop.Unwatch(listener.socket.Get());
  listener = Listener{};
}

void HttpUploadServer::FollowCamera(std::size_t camera) {
  // A camera without a listener, because it refuses, is gone or was beyond the budget, does not
  // gain one by changing its address.
  if (camera >= m_listeners.size() || !m_listeners[camera].socket) return;
  const Listener& listener = m_listeners[camera];
  if (listener.address == m_fleet.At(camera).SourceAddress() &&
      listener.port == m_fleet.At(camera).Current().httpPort) {
    return;
  }
  StopListening(camera);
  // Uploads already under way keep their connections; new ones go to the new address.
  int error = 0;
  if (const std::string text = Listen(camera, error); !text.empty()) {
    std::fprintf(stderr, "norvane-camsim: %s\n", text.c_str());
  }
}

void HttpUploadServer::OnListenerReadable(std::size_t camera) {
  Listener& listener = m_listeners[camera];
  // Takes every waiting connection. The listener is non-blocking, so once the queue is empty
  // accept4 fails with EAGAIN and control returns to the loop.
  for (;;) {
    UniqueFd socket(::accept4(listener.socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!socket) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: stop listening for a moment rather than spin on a
        // listener that stays readable.
        m_loop.Unwatch(listener.socket.Get());
        listener.paused = true;
      }
      return;
    }
    // Read before the socket is moved into the connection, since the number is both the map key
    // and what the loop watches.
    const int fd = socket.Get();
    UploadConnection::Observer& observer = *this;
    // The first connection of a camera is upload number 0. Each accepted connection counts, even
    // one that never delivers an image.
    const CameraFaults faults = m_settings.faults.ForUpload(camera, m_uploadsSeen[camera]++);
    m_connections[fd] = std::make_unique<UploadConnection>(m_loop, std::move(socket), camera, faults,
                                                           m_settings.lenient, observer);
    m_loop.WatchReadable(fd, [this, fd] { OnConnectionReadable(fd); });
  }
}

void HttpUploadServer::OnConnectionReadable(int socket) {
  auto it = m_connections.find(socket);
  if (it != m_connections.end() && !it->second->OnReadable()) m_connections.erase(it);
}

void HttpUploadServer::Sweep() {
  const auto now = SimClock::now();
  // Dropping unwanted connections first can free the descriptors that the paused listeners,
  // watched again below, are waiting for.
  std::erase_if(m_connections, [now](const auto& entry) { return !entry.second->StillWanted(now); });
  for (std::size_t camera = 0; camera < m_listeners.size(); ++camera) {
    Listener& listener = m_listeners[camera];
    if (!listener.paused) continue;
    listener.paused = false;
    m_loop.WatchReadable(listener.socket.Get(), [this, camera] { OnListenerReadable(camera); });
  }
}

UploadLogContext HttpUploadServer::ContextOf(const UploadConnection& connection) const {
  UploadLogContext context;
  context.elapsedMs = MsSinceStart(SimClock::now());
  context.startedMs = MsSinceStart(connection.AcceptedAt());
  context.camera = connection.Camera();
  context.mac = m_fleet.At(connection.Camera()).Mac();
  context.cameraAddress = connection.CameraAddress();
  context.uploader = EndpointText(connection.Peer());
  return context;
}

void HttpUploadServer::OnUploadAccepted(const UploadConnection& connection) {
  Log(AcceptedUploadLine(ContextOf(connection), connection.Check()));
  // The upload is logged before the write begins, so its line comes ahead of the write's own
  // lines.
  m_progress.Begin(connection.Camera(), connection.Faults(), ToOctets(connection.Peer().sin_addr),
                   connection.Check().Facts().firmwareVersion);
}

void HttpUploadServer::OnUploadRejected(const UploadConnection& connection) {
  Log(RejectedUploadLine(ContextOf(connection), connection.Check()));
}

void HttpUploadServer::OnUploadFault(const UploadConnection& connection, const char* fault) {
  Log(UploadFaultLine(ContextOf(connection), connection.Check(), fault));
}

void HttpUploadServer::OnWriteDone(std::size_t camera, const WriteProgress::WriteEnd& end) {
  const auto now = SimClock::now();
  const SimCamera& written = m_fleet.At(camera);
  Log(WriteDoneLine(MsSinceStart(now), camera, written.Mac(),
                    std::chrono::duration<double, std::milli>(now - end.began).count(), written.Current().firmware,
                    WriteEndText(end.fault)));
  // A camera that is gone takes no upload either: connecting is refused.
  if (written.Gone()) StopListening(camera);
}

void HttpUploadServer::Log(const std::string& line) {
  if (m_log != nullptr) m_log->WriteLine(line);
}

}  // namespace norvane::camsim
