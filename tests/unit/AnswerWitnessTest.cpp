// Who spoke for a camera while an operation ran: its own address, a new one it
// moved to, or another host answering alongside it.
#include <gtest/gtest.h>

#include "CameraRecords.h"
#include "session/AnswerWitness.h"

namespace norvane::testing {
namespace {

constexpr Ipv4Octets kOwn{10, 0, 0, 1}, kNew{10, 0, 0, 50}, kNeighbour{10, 0, 0, 99};

struct Answer {
  Ipv4Octets from;
  long search;  // searches sent when it came
  // False for a reply that came without being the answer to a search.
  bool answered = true;
};

// `bound` lists the addresses allowed to speak for the camera, and `cameras` says how many devices
// are expected to share its MAC address.
struct WitnessCase {
  const char* name;
  std::vector<Ipv4Octets> bound;  // empty: any address may answer
  int cameras;
  std::vector<Answer> answers;
  bool disputed;
};

class Witness : public ::testing::TestWithParam<WitnessCase> {};

TEST_P(Witness, DisputesWhenAnotherAddressSpeaksForTheCamera) {
  const WitnessCase& c = GetParam();
  AnswerWitness witness;
  const CameraPacket record = MakeReply(1);
  const MacBytes mac = record.Get(fields::macAddr);
  witness.Follow(mac, c.bound, c.cameras);
  // Each reply carries the same record and MAC address; only the source address and the search
  // count differ. The verdict is read once, after the last reply, so a dispute raised early has to
  // last.
  for (const Answer& a : c.answers) witness.OnReply({record, {a.from, {}, {}, {}}, a.answered}, a.search);
  EXPECT_EQ(witness.Disputed(mac), c.disputed);
}

// With no bound addresses the order of the answers decides. Own at searches 1 and 2, then new at 3
// and 8, is a move. Own at 1, new at 2 and own again at 3 is a dispute, since the old address is
// still in use. Two addresses over the same search are a dispute for one camera but expected for
// two, where it takes a third address to raise one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Witness,
    ::testing::Values(
        WitnessCase{"OwnAddressOnly", {kOwn}, 1, {{kOwn, 1}, {kOwn, 2}, {kOwn, 3}}, false},
        WitnessCase{"ANewAddressTheCommandGave", {kOwn, kNew}, 1, {{kOwn, 1}, {kNew, 2}, {kNew, 3}}, false},
        WitnessCase{"AnAddressTheCommandDidNotAllow", {kOwn}, 1, {{kOwn, 1}, {kNeighbour, 5}}, true},
        WitnessCase{"TheNeighbourAloneWhileTheCameraIsSilent", {kOwn}, 1, {{kNeighbour, 4}}, true},
        WitnessCase{"ANeighbourThatAnsweredNoSearchIsNotHeard", {kOwn}, 1, {{kNeighbour, 4, false}}, false},
        WitnessCase{"UnboundAMoveIsNoDispute", {}, 1, {{kOwn, 1}, {kOwn, 2}, {kNew, 3}, {kNew, 8}}, false},
        WitnessCase{"UnboundTwoAddressesAnsweringOverOneSearch", {}, 1, {{kOwn, 1}, {kNeighbour, 1}}, true},
        WitnessCase{"UnboundTheOldAddressAnswersAgainAfterTheNew", {}, 1, {{kOwn, 1}, {kNew, 2}, {kOwn, 3}}, true},
        WitnessCase{"TwoClonesSentToOnPurpose", {kOwn, kNew}, 2, {{kOwn, 1}, {kNew, 1}, {kOwn, 2}, {kNew, 2}}, false},
        WitnessCase{"AThirdAddressBesideTwoClones", {}, 2, {{kOwn, 1}, {kNew, 1}, {kNeighbour, 1}}, true},
        WitnessCase{"ADisputeStaysWhenOnlyTheCameraAnswersAfter",
                    {kOwn},
                    1,
                    {{kNeighbour, 1}, {kOwn, 2}, {kOwn, 3}, {kOwn, 4}},
                    true}),
    [](const ::testing::TestParamInfo<WitnessCase>& info) { return std::string(info.param.name); });

TEST(WitnessAddresses, NamesEveryAddressInTheOrderItFirstAnsweredAndAllowsOnlyTheBoundOnes) {
  AnswerWitness witness;
  const CameraPacket record = MakeReply(1);
  const MacBytes mac = record.Get(fields::macAddr);
  witness.Follow(mac, {kOwn});
  // The neighbour answers twice but is listed once, at the place of its first answer. Being heard
  // does not make it allowed.
  for (const Ipv4Octets& from : {kNeighbour, kOwn, kNeighbour}) witness.OnReply({record, {from, {}, {}, {}}, true}, 1);
  EXPECT_EQ(witness.AnsweredFrom(mac), (std::vector<Ipv4Octets>{kNeighbour, kOwn}));
  EXPECT_TRUE(witness.Allows(mac, kOwn));
  EXPECT_FALSE(witness.Allows(mac, kNeighbour));
  const MacBytes other = MakeReply(2).Get(fields::macAddr);
  EXPECT_TRUE(witness.Allows(other, kNeighbour)) << "a MAC address it does not follow binds nothing";
  // No reply came for this MAC address and it was never followed, so there is nothing to dispute.
  EXPECT_FALSE(witness.Disputed(other));
}

}  // namespace
}  // namespace norvane::testing
