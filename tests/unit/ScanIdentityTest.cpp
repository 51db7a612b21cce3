// What the scan believes of a reply: whether it answers a search of this run,
// and who a camera is when its MAC address answers from a second address (it
// moved there, or a clone answers too).
#include "DialogHarness.h"
#include "discovery/CameraText.h"
#include "discovery/FloodingSources.h"

namespace norvane::testing {
namespace {

// The first is the address MakeReply(1) carries itself, so record and sender agree; the second
// plays the place a camera moved to or a clone answers from.
constexpr Ipv4Octets kCameraAddress{10, 0, 0, 1}, kSecondAddress{10, 0, 0, 77};

// Fills in only the sender's address and leaves the rest of the origin empty.
ReplyOrigin From(const Ipv4Octets& source) { return {source, {}, {}, {}}; }

// Adds steps counted in searches to the dialog harness. StartScan alone sends nothing, so records
// delivered before the first Search come while no search is open.
class ScanIdentity : public DialogHarness {
 protected:
  void StartScan() { dlg.OnCommandButton(IDC_START_SCAN); }
  // The next search goes out; then `replies` arrive, each from its address.
  void Search(std::initializer_list<std::pair<CameraPacket, Ipv4Octets>> replies) {
    // One tick is 300 ms, so each call sends exactly one search and its replies belong to that
    // one. They are handled in list order, which decides who is seen first.
    loop.AdvanceBy(ms(300));
    for (const auto& [record, from] : replies) Reply(record, From(from));
  }
  const CameraRow& RowAt(int i) { return dlg.Table().Row(i); }
};

TEST_F(ScanIdentity, ARecordBeforeTheFirstSearchIsListedFlaggedAndPassedBy) {
  StartScan();
  const CameraPacket camera = MakeReply(1);
  Reply(camera, From(kCameraAddress));
  ASSERT_EQ(dlg.Table().RowCount(), 1);
  EXPECT_FALSE(RowAt(0).answered);
  EXPECT_EQ(RowAt(0).texts[COL_FLAGS], "answered no search");
  // Lookup by MAC address passes over rows that answered no search, so no command can pick such a
  // row as its camera.
  EXPECT_EQ(dlg.Table().IndexOfMac(camera.Get(fields::macAddr)), -1) << "no camera to act on";

  Reply(MakeReply(2), From({10, 0, 0, 2}));
  EXPECT_TRUE(Sent(OPC_LISTED).empty()) << "no echo for a record that answered no search";

  Search({{camera, kCameraAddress}});
  // Two rows and not three: camera 1's answer replaces its earlier record, while the record of
  // camera 2 stays as it was.
  ASSERT_EQ(dlg.Table().RowCount(), 2) << "the camera's answer takes the place of the record";
  // The row is looked up instead of assumed, since only its presence matters here and not where
  // the replacement put it.
  const int row = dlg.Table().IndexOfMac(camera.Get(fields::macAddr));
  ASSERT_GE(row, 0);
  EXPECT_TRUE(RowAt(row).answered);
  EXPECT_EQ(RowAt(row).texts[COL_FLAGS], "");
  EXPECT_EQ(Sent(OPC_LISTED).size(), 1u) << "it joined a table with rows";
}

TEST_F(ScanIdentity, ATickThisRunNeverSentAnswersNothingEvenDuringAScan) {
  StartScan();
  CameraPacket replayed = MakeReply(1);
  // No search of this run carried this stamp, so the record is not believed although it arrives
  // right after a search.
  replayed.Set(fields::searchTick, 123456);
  Search({{replayed, kCameraAddress}});
  CameraPacket echoed = MakeReply(2);
  // Taken at once, while the clock still stands at the search's own time. By the time the reply
  // arrives many later searches have gone out, and the old stamp must still be recognised.
  echoed.Set(fields::searchTick, virtualTick());  // the search just sent
  loop.AdvanceBy(ms(5000));                       // long after: an echoed tick still tells
  Reply(echoed, From({10, 0, 0, 2}));
  ASSERT_EQ(dlg.Table().RowCount(), 2);
  EXPECT_FALSE(RowAt(0).answered);
  EXPECT_TRUE(RowAt(1).answered);
}

TEST_F(ScanIdentity, RecordsThatAnswerNoSearchNeverCrowdOutTheCamerasThatDo) {
  StartScan();
  CameraPacket forged = MakeReply(1);
  // No search has gone out yet, so all of these count as answering nothing: kMaxUnansweredRows are
  // listed and the other 25 are only counted.
  for (int i = 0; i < kMaxUnansweredRows + 25; ++i) {
    forged.Set(fields::macAddr, {0x02, 0xEE, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                 static_cast<std::uint8_t>(i), 0x01});
    transport.Deliver(forged);
  }
  loop.RunPending();
  EXPECT_EQ(dlg.Table().UnansweredCount(), kMaxUnansweredRows);
  EXPECT_EQ(dlg.Scan().UnansweredDropped(), 25);
  Search({{MakeReply(1), {10, 0, 0, 1}}, {MakeReply(2), {10, 0, 0, 2}}, {MakeReply(3), {10, 0, 0, 3}}});
  // The three cameras come on top of a full set of unanswered rows, so the two kinds have limits
  // of their own.
  EXPECT_EQ(dlg.Table().RowCount(), kMaxUnansweredRows + 3);
  for (const std::uint8_t n : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}})
    EXPECT_GE(dlg.Table().IndexOfMac(MakeReply(n).Get(fields::macAddr)), 0);
  EXPECT_EQ(dlg.Scan().CamerasDropped(), 0);
  // Even the first camera gets an echo, because the made-up rows mean that the table is not empty.
  EXPECT_EQ(Sent(OPC_LISTED).size(), 3u) << "echoes only for the cameras that answered";
}

TEST_F(ScanIdentity, AFloodOfAnswersFillsTheCamerasRoomOnlyUpToItsLimit) {
  StartScan();
  // With a search open the same kind of records count as answers and fill up to kMaxCameraRows.
  // They are delivered without an origin, unlike those of SprayFrom, and are not held to the few
  // rows of a flooding address.
  loop.AdvanceBy(ms(300));
  CameraPacket reply = MakeReply(1);
  for (int i = 0; i < kMaxCameraRows + 10; ++i) {
    reply.Set(fields::macAddr, {0x02, 0xEE, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                static_cast<std::uint8_t>(i), 0x01});
    transport.Deliver(reply);
  }
  loop.RunPending();
  EXPECT_EQ(dlg.Table().RowCount(), kMaxCameraRows);
  EXPECT_EQ(dlg.Scan().CamerasDropped(), 10);
}

// Made-up records from one address, each with a MAC address of its own and no
// tick: they come while a search is open, so each looks like an answer.
void SprayFrom(FakeTransport& transport, const Ipv4Octets& from, int records) {
  CameraPacket madeUp = MakeReply(1);
  madeUp.Set(fields::searchTick, 0);
  madeUp.Set(fields::ipAddr, from);
  for (int i = 0; i < records; ++i) {
    madeUp.Set(fields::macAddr, {0x06, 0xEE, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                 static_cast<std::uint8_t>(i), 0x02});
    transport.Deliver(madeUp, From(from));
  }
}

TEST_F(ScanIdentity, AnAddressAnsweringForMoreMacAddressesThanCamerasDoIsHeldToAFewRowsThatAnswerNothing) {
  constexpr Ipv4Octets kFlooder{10, 0, 0, 99};
  const struct {
    const char* name;
    int camerasBefore;  // cameras from addresses of their own listed before the spray
  } cases[] = {
      {"a few cameras", 3},
      {"a table near its limit", kMaxCameraRows - 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartScan();
    loop.AdvanceBy(ms(300));
    for (int i = 0; i < c.camerasBefore; ++i) {
      CameraPacket camera = MakeReply(1);
      // The second octet starts at 1, so none of these addresses can meet the 10.0.0.x ones of the
      // flooder and the later cameras.
      const Ipv4Octets own{10, static_cast<std::uint8_t>(1 + (i >> 16)), static_cast<std::uint8_t>(i >> 8),
                           static_cast<std::uint8_t>(i)};
      camera.Set(fields::macAddr, {0x02, 0x4E, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                   static_cast<std::uint8_t>(i), 0x01});
      camera.Set(fields::ipAddr, own);
      transport.Deliver(camera, From(own));
    }
    loop.RunPending();
    // A camera is followed to where the spray comes from, before it shows as one.
    CameraPacket late = MakeReply(0xC1);
    late.Set(fields::ipAddr, {10, 0, 0, 7});
    // The late camera answers from its own address and then from the flooder's, which starts what
    // looks like a move before the spray gives that address away.
    Search({{late, {10, 0, 0, 7}}, {late, kFlooder}});
    SprayFrom(transport, kFlooder, 5'000);  // and the record with the late camera's MAC address
    loop.RunPending();
    const CameraPacket after1 = MakeReply(0xA1), after2 = MakeReply(0xA2), after3 = MakeReply(0xA3);
    Search({{after1, {10, 0, 0, 11}}, {after2, {10, 0, 0, 12}}, {after3, {10, 0, 0, 13}}});

    const CameraTable& table = dlg.Table();
    // Taking away the unanswered rows leaves the cameras: with 3 before the spray, 3 + 4 = 7.
    EXPECT_EQ(table.RowCount() - table.UnansweredCount(), c.camerasBefore + 4) << "every camera, and only they";
    for (const CameraPacket& camera : {late, after1, after2, after3}) {
      EXPECT_GE(table.IndexOfMac(camera.Get(fields::macAddr)), 0);
    }
    int floodRows = 0;
    for (int i = 0; i < table.RowCount(); ++i) {
      if (RowAt(i).origin.source != kFlooder) continue;
      ++floodRows;
      EXPECT_FALSE(RowAt(i).answered) << "no camera to act on";
    }
    // The flooder may keep a few rows as evidence, but the loop above requires each of them to be
    // marked as answering nothing.
    EXPECT_LE(floodRows, kFloodRowsPerSource);
    const int lateRow = table.IndexOfMac(late.Get(fields::macAddr));
    // The move begun before the spray has to be taken back once its target proves to be flooding.
    EXPECT_FALSE(RowAt(lateRow).move) << "nothing is followed to a flooding source";
    EXPECT_EQ(RowAt(lateRow).texts[COL_FLAGS], "") << "no clone of a made-up record";
    const std::vector<FloodingSource> floods = dlg.Scan().Floods();
    ASSERT_EQ(floods.size(), 1u);
    // 5,000 sprayed addresses and the late camera's make 5,001.
    EXPECT_EQ(FloodingSourceText(floods[0]), "10.0.0.99 answers for 5,001 MAC addresses");
    // The start button toggles, so the scan has to be over before the next case presses it, or
    // that press would stop it instead.
    dlg.Scan().Finish();
  }
}

TEST_F(ScanIdentity, AFloodingSourceOfTheLastScanAnswersNothingFromItsFirstRecord) {
  constexpr Ipv4Octets kFlooder{10, 0, 0, 99};
  StartScan();
  loop.AdvanceBy(ms(300));
  // Enough MAC addresses from one sender to mark it as flooding for the scan that follows.
  SprayFrom(transport, kFlooder, 100);
  loop.RunPending();
  dlg.Scan().Finish();
  // Counting starts after the first scan has finished, so that only records of the second scan are
  // seen.
  int answeredSeen = 0;
  const auto counting = dlg.Scan().events.replyReceived.Connect(
      [&](const CameraReply& reply) { answeredSeen += reply.answered ? 1 : 0; });
  StartScan();
  loop.AdvanceBy(ms(300));
  SprayFrom(transport, kFlooder, 3);
  loop.RunPending();
  // A search is open and the records carry no stamp, which otherwise passes for an answer; what
  // turns them down is the finding carried over from the scan before.
  EXPECT_EQ(answeredSeen, 0) << "not one of its records passes for an answer";
  EXPECT_EQ(dlg.Table().RowCount() - dlg.Table().UnansweredCount(), 0);
}

TEST_F(ScanIdentity, ACameraThatMovesKeepsOneUnflaggedRowThatSaysWhereItWent) {
  StartScan();
  const CameraPacket before = MakeReply(1);
  CameraPacket after = before;
  after.Set(fields::ipAddr, kSecondAddress);
  Search({{before, kCameraAddress}});
  Search({{before, kCameraAddress}});
  // The first address stays silent for five searches while the second keeps answering, and that
  // silence is what confirms a move.
  for (int search = 0; search < 5; ++search) Search({{after, kSecondAddress}});  // the old address fell silent
  ASSERT_EQ(dlg.Table().RowCount(), 1);
  const CameraRow& row = RowAt(0);
  EXPECT_EQ(row.texts[COL_FLAGS], "") << "a move is not a clone";
  EXPECT_EQ(row.texts[COL_IP], "10.0.0.1") << "the row stays as first listed until the next scan";
  ASSERT_TRUE(row.move);
  EXPECT_TRUE(row.move->confirmed);
  // The row's own origin and text keep the first address, so code that needs to reach the camera
  // now has to ask CurrentOrigin.
  EXPECT_EQ(CurrentOrigin(row).source, kSecondAddress);
  EXPECT_NE(row.texts[COL_SEEN_VIA].find("moved to 10.0.0.77"), std::string::npos) << row.texts[COL_SEEN_VIA];
  // The camera joined an empty table, and a move is no new row, so neither step sends an echo.
  EXPECT_TRUE(Sent(OPC_LISTED).empty());
}

TEST_F(ScanIdentity, TwoCamerasSharingAMacAddressAreTwoFlaggedRows) {
  StartScan();
  const CameraPacket first = MakeReply(1);
  CameraPacket clone = first;
  clone.Set(fields::ipAddr, kSecondAddress);
  Search({{first, kCameraAddress}, {clone, kSecondAddress}});
  EXPECT_EQ(dlg.Table().RowCount(), 1) << "one answer from a second address may still be a move";
  // The first address answers again after the second has shown up, which a camera that moved would
  // not do, so the second becomes a row of its own.
  Search({{first, kCameraAddress}, {clone, kSecondAddress}});
  ASSERT_EQ(dlg.Table().RowCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(RowAt(i).texts[COL_FLAGS], "duplicate MAC");
  EXPECT_EQ(RowAt(1).origin.source, kSecondAddress);
  EXPECT_EQ(Sent(OPC_LISTED).size(), 1u) << "the clone hears its reply back as it joins";
  // The possible move noted after the first search must be gone once the clone is listed.
  EXPECT_FALSE(RowAt(0).move);
}

TEST_F(ScanIdentity, AnAnswerFromASecondAddressAtTheSameSearchIsAClone) {
  StartScan();
  const CameraPacket camera = MakeReply(1);
  // The second address is handled first and gets the row, so here the camera's usual address is
  // the one held back.
  Search({{camera, kSecondAddress}, {camera, kCameraAddress}});  // the other one answered first this time
  Search({{camera, kCameraAddress}});
  EXPECT_EQ(dlg.Table().RowCount(), 1) << "one search answered by both is not yet two cameras";
  // Now the listed address answers again after the other one had a search to itself. That rules
  // out a move, and the held address gets its row.
  Search({{camera, kSecondAddress}});
  EXPECT_EQ(dlg.Table().RowCount(), 2);
}

TEST_F(ScanIdentity, ACloneListedWhereOnlyARecordThatAnsweredNothingStoodTakesItsPlace) {
  StartScan();
  const CameraPacket camera = MakeReply(1);
  CameraPacket clone = camera;
  clone.Set(fields::ipAddr, kSecondAddress);
  CameraPacket replayed = clone;
  // From the clone's address but with a stamp never sent, so it cannot help to decide between move
  // and clone and gets an unanswered row.
  replayed.Set(fields::searchTick, 123456);  // a tick this run never sent
  Search({{camera, kCameraAddress}});
  Search({{clone, kSecondAddress}});      // held back: it may be a move
  Reply(replayed, From(kSecondAddress));  // listed apart, as answering nothing
  Search({{camera, kCameraAddress}});     // the first address again: the second is a clone
  // The camera, the record and the clone would make three rows if the clone were simply added.
  ASSERT_EQ(dlg.Table().RowCount(), 2) << "the clone's row replaces the record, not beside it";
  for (int i = 0; i < dlg.Table().RowCount(); ++i) {
    EXPECT_TRUE(RowAt(i).answered);
    EXPECT_EQ(RowAt(i).texts[COL_FLAGS], "duplicate MAC");
    // Both rows share one MAC address, so only the pair of MAC and source address leads to the
    // right one.
    EXPECT_EQ(dlg.Table().IndexOf(camera.Get(fields::macAddr), RowAt(i).origin.source), i);
  }
}

}  // namespace
}  // namespace norvane::testing
