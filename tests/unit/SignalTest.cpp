// The event type the session announces through: who is called, in which
// order, and what connecting or disconnecting during an emission does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Signal.h"

namespace norvane {
namespace {

TEST(Signal, EveryListenerHearsInTheOrderItConnectedUntilItsConnectionGoes) {
  Signal<int, const std::string&> event;
  std::vector<std::string> heard;
  Connection first = event.Connect([&](int n, const std::string& s) { heard.push_back("a" + std::to_string(n) + s); });
  {
    Connection second = event.Connect(
        [&](int n, const std::string& s) { heard.push_back("b" + std::to_string(n) + s); });
    event.Emit(1, "x");
  }
  event.Emit(2, "y");
  first.Disconnect();
  event.Emit(3, "z");
  EXPECT_EQ(heard, (std::vector<std::string>{"a1x", "b1x", "a2y"}));
  EXPECT_TRUE(event.Empty());
}

TEST(Signal, ChangesDuringAnEmissionTakeEffectAsTheListenersTurnsCome) {
  Signal<> event;
  std::vector<char> heard;
  Connection late, b;
  Connection a = event.Connect([&] {
    heard.push_back('a');
    b.Disconnect();                                       // not called in this emission any more
    late = event.Connect([&] { heard.push_back('l'); });  // first called by the next one
  });
  b = event.Connect([&] { heard.push_back('b'); });
  Connection c = event.Connect([&] { heard.push_back('c'); });
  event.Emit();
  EXPECT_EQ(heard, (std::vector<char>{'a', 'c'}));
  heard.clear();
  a.Disconnect();
  event.Emit();
  EXPECT_EQ(heard, (std::vector<char>{'c', 'l'}));
}

TEST(Signal, ALoneListenerMayDisconnectItselfOrConnectAnotherWhileItRuns) {
  Signal<int> event;
  std::vector<int> heard;
  Connection other;
  Connection self;
  self = event.Connect([&](int n) {
    heard.push_back(n);
    self.Disconnect();
    other = event.Connect([&](int m) { heard.push_back(100 + m); });
  });
  event.Emit(1);
  event.Emit(2);
  EXPECT_EQ(heard, (std::vector<int>{1, 102}));
}

TEST(Signal, AConnectionMayOutliveItsSignal) {
  Connection kept;
  {
    Signal<> event;
    kept = event.Connect([] {});
    EXPECT_TRUE(kept.Connected());
  }
  EXPECT_FALSE(kept.Connected());
  kept.Disconnect();  // nothing left to end; must not touch the signal that went
}

}  // namespace
}  // namespace norvane
