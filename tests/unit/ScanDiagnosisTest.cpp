// Why a scan listed nobody: who holds the reply port, read from a folder laid
// out like /proc, and the operator's text for each set of facts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "discovery/ScanDiagnosis.h"
#include "net/UdpPortUse.h"

namespace norvane {
namespace {

namespace fs = std::filesystem;

// Socket table lines as the kernel writes them; port 59164 is E71C.
const std::string kTitles =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops";
// Only the local address with its port and the inode vary, as those decide a match. The inode is
// what ties a line to a process: 4711 here pairs with a descriptor link reading "socket:[4711]".
// The line break is left to ProcFolder::Table.
std::string SocketLine(const std::string& local, int inode) {
  return "  7: " + local + " 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 " +
         std::to_string(inode) + " 2 0000000000000000 0";
}

// One process to lay out in a ProcFolder. The flag comes last and has a default, so that the case
// tables can leave it out.
struct FakeProcess {
  int pid;
  std::string name;
  std::vector<std::string> fdLinks;  // where each descriptor leads
  bool fdListable = true;            // false: "fd" cannot be listed
};

class ProcFolder {
 public:
  ProcFolder() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/norvane-proc-XXXXXX";
    if (::mkdtemp(dir) != nullptr) m_root = dir;
    fs::create_directories(m_root / "net");
  }
  ~ProcFolder() { fs::remove_all(m_root); }

  // Writes one socket table under net, title line first, so the reader has to step over a line
  // that describes no socket. Calling it again for the same file replaces the content.
  void Table(const char* file, const std::vector<std::string>& lines) {
    std::ofstream out(m_root / "net" / file);
    out << kTitles << "\n";
    for (const std::string& line : lines) out << line << "\n";
  }
  void Add(const FakeProcess& process) {
    const fs::path folder = m_root / std::to_string(process.pid);
    fs::create_directories(folder);
    // The name ends in a line break, as in the real file, so the reader must strip it to get the
    // plain "listener" that the test expects.
    std::ofstream(folder / "comm") << process.name << "\n";
    if (!process.fdListable) {
      // Listing fails as for another user's process (a file stands in for the
      // folder: permissions would not stop a test that runs as root).
      std::ofstream(folder / "fd") << "";
      return;
    }
    fs::create_directories(folder / "fd");
    int fd = 0;
    // Descriptors are numbered from 0 in list order. Targets such as "socket:[4711]" exist nowhere
    // as files, so the links dangle and the reader has to take the link's text instead of
    // following it.
    for (const std::string& target : process.fdLinks) fs::create_symlink(target, folder / "fd" / std::to_string(fd++));
  }
  const fs::path& Root() const { return m_root; }

 private:
  fs::path m_root;
};

TEST(UdpPortUse, FindsTheProcessesHoldingASocketBoundToThePort) {
  // Addresses in these tables are hexadecimal with the bytes of each word reversed on
  // little-endian machines, so 0100007F is 127.0.0.1.
  const std::string anyOnReplyPort = "00000000:E71C", loopbackOnReplyPort = "0100007F:E71C";
  const FakeProcess listener{300, "listener", {"/dev/null", "socket:[4711]", "pipe:[12]"}};
  // Holds 47110, which begins with the wanted 4711: a search by prefix instead of the whole number
  // would name this process by mistake.
  const FakeProcess bystander{200, "bystander", {"socket:[999]", "socket:[47110]"}};
  const struct {
    const char* name;
    std::vector<std::string> udp, udp6;
    std::vector<FakeProcess> processes;
    // Kept apart from the holders, because a port can be bound while no process can be named for
    // it, as two of the cases show.
    bool bound;
    std::vector<int> holders;
  } cases[] = {
      {"found", {SocketLine(anyOnReplyPort, 4711)}, {}, {bystander, listener}, true, {300}},
      {"found through udp6", {}, {SocketLine("00000000000000000000000000000000:E71C", 4711)}, {listener}, true, {300}},
      {"two processes share the socket",
       {SocketLine(loopbackOnReplyPort, 4711)},
       {},
       {listener, {301, "child", {"socket:[4711]"}}},
       true,
       {300, 301}},
      {"bound, but no process found", {SocketLine(anyOnReplyPort, 4711)}, {}, {bystander}, true, {}},
      {"bound, the holder's descriptors cannot be listed",
       {SocketLine(anyOnReplyPort, 4711)},
       {},
       {{300, "listener", {"socket:[4711]"}, false}},
       true,
       {}},
      {"another port", {SocketLine("00000000:E71D", 4711)}, {}, {listener}, false, {}},
      {"no socket tables at all", {}, {}, {listener}, false, {}},
  };
  for (const auto& c : cases) {
    ProcFolder proc;
    // A table without lines is not written at all, so the cases also cover a missing udp or udp6
    // file; with both missing the port counts as not bound.
    if (!c.udp.empty()) proc.Table("udp", c.udp);
    if (!c.udp6.empty()) proc.Table("udp6", c.udp6);
    for (const FakeProcess& process : c.processes) proc.Add(process);
    // The port goes in as a plain number and must be matched against its hexadecimal form. E71D in
    // the "another port" case is 59165, so the listener's socket does not count although it is
    // open.
    const UdpPortUse use = FindUdpPortUse(proc.Root(), 59164);
    EXPECT_EQ(use.bound, c.bound) << c.name;
    std::vector<int> pids;
    for (const PortHolder& holder : use.holders) pids.push_back(holder.pid);
    // Compares order as well as content: the two sharing processes must come out as 300, then 301.
    EXPECT_EQ(pids, c.holders) << c.name;
    // The guard keeps holders[0] from being read on an empty list.
    if (!use.holders.empty()) {
      EXPECT_EQ(use.holders[0].name, "listener") << c.name;
    }
  }
}

// Feeds ExplainScan one set of facts per case and compares whole texts. The reasons shut each
// other out in a fixed way: the firewall is named only when neither the interfaces nor the reply
// port explain the silence.
TEST(ScanDiagnosis, NamesEachReasonThatAppliesOrCannotBeRuledOut) {
  const std::vector<Ipv4Octets> lanOnly = {{192, 168, 0, 10}};
  const UdpPortUse free;
  const UdpPortUse heldByListener{true, {{300, "listener"}}};
  // Bound with no holder listed, which must lead to the advice to look with sudo instead of to a
  // process number.
  const UdpPortUse heldUnseen{true, {}};
  // The error number and the detail both end up in the headline, as "(port 59164: Address already
  // in use)"; noThread has no detail, so only the system's text follows it.
  const Error taken = SystemError(ErrorCode::kReceiveBind, "Recv Socket Binding Failed!", EADDRINUSE, "port 59164");
  const Error noThread = SystemError(ErrorCode::kReceiveThread, "Recv Thread Create Failed!", EAGAIN);
  const std::string none = "No camera answered the search.";
  const std::string firewall =
      "A firewall may drop the cameras' answers: check with `sudo nft list ruleset` and let UDP port 59164 in.";
  const std::string byListener = "The reply port 59164 is taken by process 300 (listener): stop it and search again.";
  const std::string byUnseen =
      "The reply port 59164 is taken by a program this user cannot look into: `sudo ss -ulpn 'sport = :59164'` names "
      "it; stop it and search again.";
  const struct {
    const char* name;
    // Filled by position: whether a reply arrived, the start error, the usable interfaces, the
    // interface asked for, the reply port and who uses it. An empty interface list means none can
    // multicast, while nullopt means they could not be read; the two give different reasons.
    ScanFacts facts;
    std::string headline;
    std::vector<std::string> reasons;
    // Set in the three cases where the interfaces are at fault. A failed start leaves it false,
    // since its headline already tells what went wrong.
    bool noSearchSent = false;
  } cases[] = {
      {"a reply arrived", {true, {}, lanOnly, {}, 59164, free}, "", {}},
      {"nothing else explains it", {false, {}, lanOnly, {}, 59164, free}, none, {firewall}},
      {"no interface can multicast",
       {false, {}, std::vector<Ipv4Octets>{}, {}, 59164, free},
       none,
       {"No network interface is up with multicast on, so no search went out: check them with `ip -4 addr`."},
       true},
      {"the interface asked for cannot multicast",
       {false, {}, lanOnly, Ipv4Octets{10, 0, 0, 5}, 59164, free},
       none,
       {"The interface address 10.0.0.5 is not up with multicast on, so no search went out: check it with `ip -4 "
        "addr`."},
       true},
      {"the interface asked for can multicast", {false, {}, lanOnly, lanOnly[0], 59164, free}, none, {firewall}},
      {"the interfaces cannot be read",
       {false, {}, std::nullopt, {}, 59164, free},
       none,
       {"The network interfaces could not be read, so no search may have gone out: check them with `ip -4 addr`."},
       true},
      {"the reply port is held now", {false, {}, lanOnly, {}, 59164, heldByListener}, none, {byListener}},
      {"another reply port",
       {false, {}, lanOnly, {}, 40000, free},
       none,
       {"A firewall may drop the cameras' answers: check with `sudo nft list ruleset` and let UDP port 40000 in."}},
      {"the reply port was taken, its holder found",
       {false, taken, lanOnly, {}, 59164, heldByListener},
       "Recv Socket Binding Failed! (port 59164: Address already in use)",
       {byListener}},
      {"the reply port was taken, its holder out of sight",
       {false, taken, lanOnly, {}, 59164, heldUnseen},
       "Recv Socket Binding Failed! (port 59164: Address already in use)",
       {byUnseen}},
      {"another start failure speaks for itself",
       {false, noThread, lanOnly, {}, 59164, heldByListener},
       "Recv Thread Create Failed! (Resource temporarily unavailable)",
       {}},
  };
  for (const auto& c : cases) {
    const ScanDiagnosis diagnosis = ExplainScan(c.facts);
    EXPECT_EQ(diagnosis.headline, c.headline) << c.name;
    // For the thread failure this list must be empty even though the port is held, because a held
    // port does not explain that error.
    EXPECT_EQ(diagnosis.reasons, c.reasons) << c.name;
    EXPECT_EQ(diagnosis.briefs.size(), diagnosis.reasons.size()) << c.name << ": each reason has its brief form";
    EXPECT_EQ(diagnosis.noSearchSent, c.noSearchSent) << c.name;
  }
  // Checks the joined form once: the headline, then each reason on a line of its own after a dash.
  EXPECT_EQ(ExplainScan({false, {}, lanOnly, {}, 59164, free}).Text(), none + "\n- " + firewall);
}

}  // namespace
}  // namespace norvane
