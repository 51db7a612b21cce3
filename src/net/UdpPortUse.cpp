#include "net/UdpPortUse.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace norvane {

namespace {

namespace fs = std::filesystem;

// The inodes of the sockets bound to `port` in one socket table. Each line after
// the header reads "sl local_address rem_address st ... uid timeout inode ...",
// the local address as "0100007F:E71C": the port in hexadecimal after the colon.
void AddBoundInodes(const fs::path& table, std::uint16_t port, std::set<std::string>& inodes) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
      continue;
    }
    const std::size_t colon = local.rfind(':');
    if (colon == std::string::npos) continue;
    unsigned value = 0;
    const char* first = local.data() + colon + 1;
    const char* last = local.data() + local.size();
    const auto [end, error] = std::from_chars(first, last, value, 16);
    if (error != std::errc() || end != last || value != port || inode == "0") continue;
    inodes.insert(inode);
  }
}

std::string CommandName(const fs::path& processFolder) {
  std::ifstream in(processFolder / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

bool IsProcessId(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether one of the process's descriptors is one of `inodes`; false when its
// descriptors cannot be listed (another user's process, or one that ended).
bool HoldsSocket(const fs::path& processFolder, const std::set<std::string>& inodes) {
  std::error_code error;
  fs::directory_iterator it(processFolder / "fd", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(it->path(), linkError).string();
    // A socket descriptor's link reads "socket:[INODE]".
    if (linkError || target.rfind("socket:[", 0) != 0 || target.back() != ']') continue;
    if (inodes.count(target.substr(8, target.size() - 9)) != 0) return true;
  }
  return false;
}

}  // namespace

UdpPortUse FindUdpPortUse(const fs::path& procRoot, std::uint16_t port) {
  std::set<std::string> inodes;
  AddBoundInodes(procRoot / "net" / "udp", port, inodes);
  AddBoundInodes(procRoot / "net" / "udp6", port, inodes);
  UdpPortUse use;
  use.bound = !inodes.empty();
  if (!use.bound) return use;
  std::error_code error;
  fs::directory_iterator it(procRoot, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsProcessId(name) || !HoldsSocket(it->path(), inodes)) continue;
    int pid = 0;
    std::from_chars(name.data(), name.data() + name.size(), pid);
    use.holders.push_back({pid, CommandName(it->path())});
  }
  std::sort(use.holders.begin(), use.holders.end(),
            [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return use;
}

}  // namespace norvane
