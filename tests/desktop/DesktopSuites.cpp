#include "DesktopSuites.h"

#include <cstdio>
#include <map>
#include <string>

namespace norvane::testing {
namespace {

std::map<std::string, DesktopSuiteMain>& Suites() {
  static std::map<std::string, DesktopSuiteMain> suites;
  return suites;
}

}  // namespace

bool RegisterDesktopSuite(const char* name, DesktopSuiteMain main) { return Suites().emplace(name, main).second; }

}  // namespace norvane::testing

int main(int argc, char** argv) {
  const auto& suites = norvane::testing::Suites();
  const auto suite = argc >= 2 ? suites.find(argv[1]) : suites.end();
  if (suite == suites.end()) {
    std::fprintf(stderr, "usage: %s SUITE [options]; the suites:\n", argv[0]);
    for (const auto& [name, main] : suites) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
  }
  // The suite takes the options after its name, as its own program took them.
  argv[1] = argv[0];
  return suite->second(argc - 1, argv + 1);
}
