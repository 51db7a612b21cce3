// The camera operations as a script uses them, over fakes and virtual time: a
// small fleet of fake cameras answers the searches and takes the commands.
#include "CameraRecords.h"
#include "DialogHarness.h"
#include "FakeFleet.h"
#include "session/CameraOperations.h"

namespace norvane::testing {
namespace {

using std::chrono::milliseconds;

// The tests call the operations through the dialog that the harness builds, so scanning, timers
// and sending run as they do behind the window, but on virtual time.
class Operations : public DialogHarness {
 protected:
  CameraOperations& ops() { return dlg.Operations(); }
};

TEST_F(Operations, FindNamesTheCamerasThatDidNotAnswer) {
  FakeFleet fleet(transport, 3);
  EXPECT_TRUE(ops().Find({ReplyMac(2), ReplyMac(3)}, milliseconds(5000))->empty());
  EXPECT_EQ(*ops().Find({ReplyMac(1), ReplyMac(9)}, milliseconds(2000)), std::vector<MacBytes>{ReplyMac(9)});
  EXPECT_FALSE(dlg.IsScanning()) << "each search ends with its closing second";
}

TEST_F(Operations, FindTellsWhyASearchCouldNotStart) {
  FakeFleet fleet(transport, 1);
  transport.receiveSocketWorks = false;
  const Result<std::vector<MacBytes>> found = ops().Find({ReplyMac(1)}, milliseconds(2000));
  ASSERT_FALSE(found);
  EXPECT_EQ(found.GetError().code, ErrorCode::kReceiveBind);
  EXPECT_EQ(Sent(OPC_SEARCH).size(), 0u);
}

// A clone answers every search too, but a little after the camera it copies:
// the search goes on long enough to hear it, so a command to the MAC address
// is refused rather than sent to both.
TEST_F(Operations, AClonesLaterAnswerToTheSameSearchIsHeardBeforeTheCamerasAreFound) {
  FakeFleet fleet(transport, 1);
  fleet.answersFromOwnAddress = true;
  const Ipv4Octets cloneAddress{10, 0, 0, 77};
  constexpr int kLateClone = 9901;  // a timer of the test's own
  const std::function<void(const CameraPacket&)> answerFirst = transport.onSend;
  transport.onSend = [&](const CameraPacket& sent) {
    answerFirst(sent);
    if (sent.opcode() != OPC_SEARCH) return;
    loop.SetTimer(kLateClone, milliseconds(120), [&] {
      loop.KillTimer(kLateClone);
      CameraPacket clone = fleet.Camera(1);
      clone.Set(fields::ipAddr, cloneAddress);
      transport.Deliver(clone, ReplyOrigin{cloneAddress, {}, {}, {}});
    });
  };
  ASSERT_TRUE(ops().Find({ReplyMac(1)}, milliseconds(5000))->empty());
  const Status alone = ops().RefuseClones({ReplyMac(1)});
  ASSERT_FALSE(alone) << "the clone answered the very search that found the camera";
  EXPECT_NE(alone.GetError().Message().find("10.0.0.77"), std::string::npos) << alone.GetError().Message();
  transport.onSend = answerFirst;
}

// A script's scan (norvane-cli scan --expect N, --seconds): its first search
// goes out as it starts, so even a scan shorter than a search period
// searches; a scan for N cameras ends one search period after the N-th
// answered (a clone's later answer to that search still heard), not a
// closing second later; without the N it runs its time.
TEST_F(Operations, AScriptsScanSearchesAtOnceAndEndsASearchPeriodAfterTheCountAnswered) {
  FakeFleet fleet(transport, 3);
  fleet.answersFromOwnAddress = true;
  ScanPeriods periods;
  periods.searchAtStart = true;
  dlg.Scan().SetPeriods(periods);
  const Ipv4Octets cloneAddress{10, 0, 0, 77};
  constexpr int kLateClone = 9902;  // a timer of the test's own
  const std::function<void(const CameraPacket&)> answerFirst = transport.onSend;
  transport.onSend = [&](const CameraPacket& sent) {
    answerFirst(sent);
    if (sent.opcode() != OPC_SEARCH) return;
    loop.SetTimer(kLateClone, milliseconds(120), [&] {
      loop.KillTimer(kLateClone);
      CameraPacket clone = fleet.Camera(1);
      clone.Set(fields::ipAddr, cloneAddress);
      transport.Deliver(clone, ReplyOrigin{cloneAddress, {}, {}, {}});
    });
  };
  const struct {
    const char* name;
    int count;  // 0: no count, the whole time
    milliseconds limit;
    bool reached;
    milliseconds took;  // of virtual time
    int rows;           // 4: the clone's later answer heard, and told from a move
  } cases[] = {
      {"three of three", 3, milliseconds(15'000), true, periods.search, 4},
      // One search only: the clone answered it, but whether it is a clone
      // or the camera moved is told by the next.
      {"a time shorter than a search period", 0, milliseconds(250), false, milliseconds(250) + periods.closing, 3},
      {"more than answer", 9, milliseconds(2'000), false, milliseconds(2'000) + periods.closing, 4},
  };
  for (const auto& c : cases) {
    const int searchesBefore = SearchesSent();
    const auto started = loop.Now();
    const Result<bool> searched = ops().SearchFor(c.count > 0 ? c.count : 1'000'000, c.limit, [] { return false; });
    ASSERT_TRUE(searched) << c.name;
    EXPECT_EQ(*searched, c.reached) << c.name;
    EXPECT_EQ(loop.Now() - started, c.took) << c.name;
    EXPECT_FALSE(dlg.IsScanning()) << c.name;
    EXPECT_GE(SearchesSent() - searchesBefore, 1) << c.name << ": a search went out at once";
    EXPECT_EQ(dlg.Table().RowCount(), c.rows) << c.name;
  }
  transport.onSend = answerFirst;
}

TEST_F(Operations, SetIpGivesConsecutiveAddressesInTheOrderNamedAndVerifiesThem) {
  FakeFleet fleet(transport, 3);
  fleet.Camera(3).Set(fields::gateway, {10, 0, 3, 254});
  ASSERT_TRUE(ops().Find({ReplyMac(1), ReplyMac(3)}, milliseconds(5000))->empty());
  IpSettings settings;
  settings.address = {10, 1, 0, 20};
  settings.consecutive = true;
  // The new subnet leaves both gateways outside it, which the checks before
  // sending would stop; sent anyway, as an operator may.
  const Result<SentCommand> sent = ops().SetIp({ReplyMac(3), ReplyMac(1)}, settings, /*force=*/true);
  ASSERT_TRUE(sent);
  EXPECT_TRUE(ops().WaitForCommands(milliseconds(5000)));
  const auto outcomes = ops().Verify(*sent, milliseconds(10'000));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].mac, ReplyMac(3));
  for (const CameraOutcome& o : outcomes) EXPECT_EQ(o.verdict, Verdict::kVerified);
  EXPECT_EQ(fleet.Camera(3).Get(fields::ipAddr), (Ipv4Octets{10, 1, 0, 20})) << "named first, first address";
  EXPECT_EQ(fleet.Camera(1).Get(fields::ipAddr), (Ipv4Octets{10, 1, 0, 21}));
  EXPECT_EQ(fleet.Camera(3).Get(fields::gateway), (Ipv4Octets{10, 0, 3, 254})) << "each keeps its own gateway";
  EXPECT_EQ(fleet.Camera(1).Get(fields::gateway), (Ipv4Octets{10, 0, 0, 254}));
  EXPECT_EQ(Sent(OPC_SET_IP).size(), 10u) << "five sends for each camera";
}

TEST_F(Operations, ACommandTheCamerasDoNotTakeIsNotVerified) {
  FakeFleet fleet(transport, 2);
  ASSERT_TRUE(ops().Find({ReplyMac(1)}, milliseconds(5000))->empty());
  fleet.Camera(1).SetFlag(FLAG_DHCP, true);
  ASSERT_TRUE(ops().Find({ReplyMac(1)}, milliseconds(5000))->empty());
  const Result<SentCommand> sent = ops().SetMode({ReplyMac(1)}, SelectMode::kDhcp, true);
  ASSERT_TRUE(sent);
  ops().WaitForCommands(milliseconds(5000));
  transport.onSend = nullptr;  // the camera falls silent
  const auto outcomes = ops().Verify(*sent, milliseconds(3000));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].verdict, Verdict::kNotVerified) << "no new answer shows the change";
}

TEST_F(Operations, RefusalsNameTheirReason) {
  FakeFleet fleet(transport, 2);
  fleet.Camera(2).SetFlag(FLAG_DHCP, true);
  ASSERT_TRUE(ops().Find({ReplyMac(1), ReplyMac(2)}, milliseconds(5000))->empty());
  const struct {
    const char* name;
    std::function<Result<SentCommand>()> run;
    ErrorCode code;
    const char* text;
  } cases[] = {
      {"IP change with DHCP on", [&] { return ops().SetIp({ReplyMac(2)}, IpSettings{}); }, ErrorCode::kDhcpOn,
       "Please Change DHCP Mode OFF"},
      {"MAC change of a camera not listed", [&] { return ops().SetMac(ReplyMac(7), ReplyMac(8)); },
       ErrorCode::kNotFound, "Camera not listed"},
      {"update without an image", [&] { return ops().Update({ReplyMac(1)}, ""); }, ErrorCode::kNoImagePath,
       " Not Found Update File Path "},
  };
  for (const auto& c : cases) {
    const Result<SentCommand> result = c.run();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.GetError().code, c.code) << c.name;
    EXPECT_EQ(result.GetError().text, c.text) << c.name;
  }
  EXPECT_TRUE(Sent(OPC_SET_IP).empty());
  EXPECT_TRUE(Sent(OPC_SET_MAC).empty());
  EXPECT_TRUE(updates.started.empty());
}

TEST_F(Operations, ARestartIsSeenAcrossScansByTheSilenceOfACameraWithoutRunTime) {
  const struct {
    const char* name;
    bool rebootsTaken;
    int restartSearches;  // a restart longer than a scan needs a second one
    Verdict expected;
  } cases[] = {
      {"restarts within the scan", true, 5, Verdict::kVerified},
      {"restarts for longer than a scan", true, 60, Verdict::kVerified},
      {"does not restart", false, 5, Verdict::kNotVerified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFleet fleet(transport, 2);
    fleet.Camera(1).Set(fields::runTime, 0);  // a short reply: no run time
    fleet.rebootsTaken = c.rebootsTaken;
    fleet.restartSearches = c.restartSearches;
    ASSERT_TRUE(ops().Find({ReplyMac(1)}, milliseconds(5000))->empty());
    const Result<SentCommand> sent = ops().Restart({ReplyMac(1)}, ListOp::kReboot);
    ASSERT_TRUE(sent);
    const auto outcomes = ops().Verify(*sent, milliseconds(40'000));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].verdict, c.expected);
    EXPECT_FALSE(dlg.IsScanning());
  }
}

}  // namespace
}  // namespace norvane::testing
