// Guards for tests that open sockets: they run only inside the private,
// loopback-only network namespace that scripts/in-private-netns makes.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace norvane::testing {

// True when the process runs inside such a namespace.
bool InPrivateNetworkNamespace();

// For a test fixture's SetUp: fails the test with a clear message when not
// inside a private namespace, so nothing is ever sent on a real network.
#define NORVANE_REQUIRE_PRIVATE_NETWORK()                                              \
  do {                                                                                 \
    if (!::norvane::testing::InPrivateNetworkNamespace()) {                            \
      GTEST_FAIL() << "this test opens sockets and must run inside a private network " \
                      "namespace; run it through ctest or scripts/in-private-netns";   \
    }                                                                                  \
  } while (0)

}  // namespace norvane::testing
