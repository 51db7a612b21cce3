// The options that make clones, shared addresses and cameras of another subnet:
// their camera lists, camera 1 (which has no camera before it), and the
// combination that cannot be.
#include <gtest/gtest.h>

#include "IdentityOptions.h"

namespace norvane::camsim {
namespace {

TEST(IdentityOptions, ListsAreCheckedAndCamera1CannotCopyAnyone) {
  const struct {
    IdentityKind kind;
    const char* list;
    const char* error;  // nullptr when the list is taken
  } cases[] = {
      {IdentityKind::kDuplicateMac, "2", nullptr},
      {IdentityKind::kDuplicateMac, "2,3", nullptr},
      {IdentityKind::kDuplicateMac, "1", "camera 1 has no camera before it to copy"},
      {IdentityKind::kDuplicateMac, "3,1", "camera 1 has no camera before it to copy"},
      {IdentityKind::kDuplicateIp, "1,2", "camera 1 has no camera before it to copy"},
      {IdentityKind::kDuplicateIp, "3", nullptr},
      {IdentityKind::kOtherSubnet, "1", nullptr},
      {IdentityKind::kOtherSubnet, "1,3", nullptr},
      {IdentityKind::kDuplicateMac, "", "not a camera number: \"\""},
      {IdentityKind::kDuplicateMac, "2,", "not a camera number: \"\""},
      {IdentityKind::kDuplicateIp, "x", "not a camera number: \"x\""},
      {IdentityKind::kOtherSubnet, "0", "camera 0 does not exist (there are 3)"},
      {IdentityKind::kOtherSubnet, "4", "camera 4 does not exist (there are 3)"},
      {IdentityKind::kDuplicateIp, "2-3", "not a camera number: \"2-3\""},
  };
  for (const auto& c : cases) {
    // A new plan for each case keeps the marks of one accepted list from showing up in the next
    // case.
    IdentityPlan plan(3);
    const auto error = plan.Add(c.kind, c.list);
    // Both sides become text, so one comparison covers taken and refused lists, and a null `error`
    // is never compared as a string.
    EXPECT_EQ(error.value_or("(taken)"), c.error != nullptr ? c.error : "(taken)")
        << static_cast<int>(c.kind) << " \"" << c.list << '"';
    // A list is taken whole or not at all. "3,1" fails on its second number and "2," on the empty
    // piece after its comma, so the valid camera named before each failure must come out unmarked.
    if (error) {
      for (std::size_t camera = 0; camera < 3; ++camera) {
        // For() counts cameras from 0 while lists and messages count from 1, hence the + 1 in the
        // message.
        const CameraIdentity identity = plan.For(camera);
        EXPECT_FALSE(identity.copiesMac || identity.copiesIp || identity.otherSubnet)
            << '"' << c.list << "\" left a mark on camera " << camera + 1;
      }
    }
  }
}

TEST(IdentityOptions, EachKindMarksOnlyItsCamerasAndACopiedAddressCannotBeInAnotherSubnet) {
  IdentityPlan plan(4);
  ASSERT_FALSE(plan.Add(IdentityKind::kDuplicateMac, "2,3"));
  ASSERT_FALSE(plan.Add(IdentityKind::kDuplicateIp, "3"));
  ASSERT_FALSE(plan.Add(IdentityKind::kOtherSubnet, "2,4"));
  const struct {
    // Marks from separate calls add up. The second entry is camera 2, named in the MAC list and
    // the subnet list; the third is camera 3, which copies both a MAC and an IP address.
    bool copiesMac, copiesIp, otherSubnet;
  } expected[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, false, true}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(plan.For(i).copiesMac, expected[i].copiesMac) << "camera " << i + 1;
    EXPECT_EQ(plan.For(i).copiesIp, expected[i].copiesIp) << "camera " << i + 1;
    EXPECT_EQ(plan.For(i).otherSubnet, expected[i].otherSubnet) << "camera " << i + 1;
  }
  // Camera 1 alone would be accepted here; camera 3 already copies an IP address, so the whole
  // list is refused.
  EXPECT_EQ(plan.Add(IdentityKind::kOtherSubnet, "1,3").value_or(""),
            "camera 3 cannot both copy an IP address and sit in another subnet");
  EXPECT_FALSE(plan.For(0).otherSubnet) << "a refused list changes no camera";
  // The clash is found in the other order too: camera 4 was put in another subnet first.
  EXPECT_EQ(plan.Add(IdentityKind::kDuplicateIp, "4").value_or(""),
            "camera 4 cannot both copy an IP address and sit in another subnet");
}

}  // namespace
}  // namespace norvane::camsim
