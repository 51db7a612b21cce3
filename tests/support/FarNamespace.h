// A second private network namespace beside the one a test runs in, joined to it
// by a veth pair: the test's own namespace becomes a host with two interfaces
// (loopback and the near end of the link), and the far namespace is a camera
// network on the other side. Only addresses of 198.18.0.0/15 are used on the
// link. Made from inside the private namespace that ctest wraps socket tests in
// (scripts/in-private-netns), as root or as a mapped root of a user namespace.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/Addresses.h"

namespace norvane::testing {

// One end of the link: its interface's name and its address.
struct LinkEnd {
  std::string interface;
  std::string address;
  int prefixLength = 24;
};

class FarNamespace {
 public:
  // Makes the far namespace and the link, both ends up with their addresses.
  // When a step cannot be taken here (no namespaces, no veth links), SkipReason()
  // names it and nothing is left behind.
  FarNamespace();
  // Ends the far namespace: its holder is stopped and waited for, and the
  // namespace, with the link, goes with its last process. Programs started in it
  // (CamsimProcess with Enter()) must be stopped before.
  ~FarNamespace();
  FarNamespace(const FarNamespace&) = delete;
  FarNamespace& operator=(const FarNamespace&) = delete;

  // Empty when the far namespace is ready, else why it could not be made.
  const std::string& SkipReason() const { return m_skipReason; }

  // This namespace's end of the link (veth0, 198.18.0.1/24) and the far end (veth1, 198.18.0.2/24).
  const LinkEnd& Near() const { return m_near; }
  const LinkEnd& Far() const { return m_far; }

  // Adds `count` consecutive addresses from `first` (inside 198.18.0.0/15, in
  // the far end's /24) to the far end, so that programs there can send from
  // them and take connections on them. Empty when done, else what went wrong.
  std::string AddFarAddresses(const Ipv4Octets& first, int count);

  // The command that runs a program inside the far namespace: the program and
  // its arguments follow it.
  std::vector<std::string> Enter() const;

 private:
  // Runs `args` (the first is looked up in PATH, /usr/sbin and /sbin) here, or
  // in the far namespace; empty when it ended with status 0, else the command
  // and what it printed on standard error.
  std::string Run(const std::vector<std::string>& args) const;
  std::string RunFar(std::vector<std::string> args) const;
  std::string Make();
  void EndHolder();

  pid_t m_holder = -1;
  int m_holderInput = -1;  // the holder lives until this is closed
  std::string m_skipReason;
  LinkEnd m_near{"veth0", "198.18.0.1", 24};
  LinkEnd m_far{"veth1", "198.18.0.2", 24};
};

// The full path of program `name`, found in PATH, /usr/sbin or /sbin; empty when it is nowhere.
std::string FindProgram(const std::string& name);

}  // namespace norvane::testing
