/*
 * Starts a child under `unshare --net` whose one task is to hold a network namespace open, then
 * sets that namespace up from outside by running ip through nsenter. The constructor drives
 * Make(), which goes from the holder to the veth pair to the addresses; each step yields an empty
 * string on success, or a message that ends the sequence. Commands for the far side go through
 * Enter(), which names the namespace by the holder's pid, so they need m_holder to be running.
 * EndHolder() takes down what m_holder and m_holderInput stand for, after a failed Make() and at
 * destruction.
 */
#include "FarNamespace.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "RunProgram.h"
#include "discovery/CameraText.h"

extern char** environ;

namespace norvane::testing {

namespace {

// Generous: namespaces are made in milliseconds even on a loaded machine.
constexpr std::chrono::seconds kPatience{20};

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unprivileged user's PATH often lacks the system folders where ip lives.
  std::stringstream folders(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // With PATH unset the list starts with a colon, so its first field is empty; without this skip
    // the candidate would be "/ip", in the root folder.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

FarNamespace::FarNamespace() {
  // Make() may return midway with the holder already running, so the cleanup for all its failures
  // sits here.
  m_skipReason = Make();
  if (!m_skipReason.empty()) EndHolder();
}

FarNamespace::~FarNamespace() { EndHolder(); }

std::string FarNamespace::Make() {
  const std::string unshare = FindProgram("unshare");
  if (unshare.empty() || FindProgram("nsenter").empty() || FindProgram("ip").empty()) {
    return "unshare, nsenter or ip is missing (packages util-linux, iproute2)";
  }
  // The holder makes the far namespace and stays in it, reading its standard
  // input, until that closes: then it ends, also when this process dies first.
  int input[2], output[2];
  // Close-on-exec keeps the write end out of the holder, where an inherited copy would stop cat
  // from ever seeing end of file. The dup2 copies below lack the flag and so survive the exec.
  if (::pipe2(input, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return std::string("pipe: ") + std::strerror(errno);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // Without --fork, unshare runs sh in its own process, and sh turns into cat through exec, so the
  // spawned pid stays that of the process inside the namespace.
  std::vector<std::string> strings = {unshare, "--net", "--", "sh", "-c", "echo ready; exec cat"};
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&m_holder, unshare.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  // Stored before rc is looked at, so that EndHolder() closes it even when nothing was started.
  m_holderInput = input[1];
  const int holderOutput = output[0];
  if (rc != 0) {
    // The pid is unspecified after a failed spawn; -1 keeps EndHolder() from signalling it.
    m_holder = -1;
    ::close(holderOutput);
    return std::string("cannot start unshare: ") + std::strerror(rc);
  }
  // "ready" comes once the holder is inside its own namespace.
  std::string said;
  const auto giveUpAt = std::chrono::steady_clock::now() + kPatience;
  while (said.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < giveUpAt) {
    pollfd fd{holderOutput, POLLIN, 0};
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(holderOutput, buffer, sizeof buffer);
    // An unshare that fails ends the pipe at once, as this process has closed its own copy of the
    // write end, so the loop need not wait out kPatience.
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(holderOutput);
  if (said.find("ready\n") == std::string::npos) return "unshare --net could not make the far namespace here";

  const std::string pid = std::to_string(m_holder);
  // The peer is created directly in the holder's namespace, so the far end is never visible here
  // and must be configured through RunFar().
  if (auto error = Run(
          {"ip", "link", "add", m_near.interface, "type", "veth", "peer", "name", m_far.interface, "netns", pid});
      !error.empty()) {
    return "cannot make a veth link into the far namespace: " + error;
  }
  for (const LinkEnd* end : {&m_near, &m_far}) {
    const bool far = end == &m_far;
    const std::vector<std::vector<std::string>> steps = {
        {"ip", "address", "add", end->address + "/" + std::to_string(end->prefixLength), "dev", end->interface},
        {"ip", "link", "set", end->interface, "up"},
    };
    for (const auto& step : steps) {
      if (auto error = far ? RunFar(step) : Run(step); !error.empty()) return error;
    }
  }
  // The far side answers searches from its own loopback too, as any host does.
  if (auto error = RunFar({"ip", "link", "set", "lo", "up"}); !error.empty()) return error;
  return {};
}

std::string FarNamespace::AddFarAddresses(const Ipv4Octets& first, int count) {
  Ipv4Octets address = first;
  for (int i = 0; i < count; ++i, ++address[3]) {
    const std::string text = FormatIpAddr(address) + "/" + std::to_string(m_far.prefixLength);
    if (auto error = RunFar({"ip", "address", "add", text, "dev", m_far.interface}); !error.empty()) return error;
  }
  return {};
}

std::vector<std::string> FarNamespace::Enter() const {
  return {FindProgram("nsenter"), "--net=/proc/" + std::to_string(m_holder) + "/ns/net", "--"};
}

std::string FarNamespace::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> rest(args.begin() + 1, args.end());
  const std::string program = args.front().find('/') != std::string::npos ? args.front() : FindProgram(args.front());
  const ProgramResult result = RunProgram(program.empty() ? args.front() : program, rest);
  if (result.exitCode == 0) return {};
  return "'" + Joined(args) + "' ended with status " + std::to_string(result.exitCode) + ": " + result.err;
}

std::string FarNamespace::RunFar(std::vector<std::string> args) const {
  std::vector<std::string> entered = Enter();
  // Looked up here because nsenter would search the plain PATH, without the system folders
  // FindProgram() adds.
  args.front() = FindProgram(args.front());
  entered.insert(entered.end(), args.begin(), args.end());
  return Run(entered);
}

// Runs a second time in the destructor after a failed Make(); the -1 marks make that call do
// nothing.
void FarNamespace::EndHolder() {
  if (m_holderInput >= 0) {
    ::close(m_holderInput);
    m_holderInput = -1;
  }
  if (m_holder > 0) {
    // Its input closed, the holder ends by itself; the signal covers one that never got that far.
    ::kill(m_holder, SIGTERM);
    // Until waitpid reaps the child its pid cannot be reused, so the signal has to come first.
    int status = 0;
    ::waitpid(m_holder, &status, 0);
    m_holder = -1;
  }
}

}  // namespace norvane::testing
