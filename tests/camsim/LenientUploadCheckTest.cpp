// Lenient mode: a standard form post as curl sends it, besides the desktop
// program's own request.
#include <gtest/gtest.h>

#include "LenientUploadCheck.h"
#include "UploadRequestBytes.h"

namespace norvane::camsim {
namespace {

// The Content-Type header carries this string as it stands, while a delimiter line in the body
// puts two more hyphens before it. A content line holding only this string is therefore two
// hyphens short of a delimiter.
const std::string kBoundary = "------------------------d74496d66958873e";
// Bytes that begin the delimiter again and again without completing it.
const std::string kTrickyImage = "\r\n--" + kBoundary.substr(0, 10) + "\r\n-\r\n\r\n--\r\r\n--" +
                                 kBoundary.substr(0, kBoundary.size() - 1) + "x" + testing::SampleImage(3000);

// A default Form is a request the check must accept, so each case names only what it changes.
// `before` and `after` take output of Part, and `extraHeaders` needs its own line end because the
// blank line follows it directly.
struct Form {
  std::string before{};  // parts before the file
  std::string fileName = "fw.bin";
  std::string image = kTrickyImage;
  std::string after{};  // parts after the file
  std::string extraHeaders{};
  std::string ending = "--" + kBoundary + "--\r\n";
  std::string path = "/appupdate.cgi";
  std::string fieldName = "upfile";
};

// Starts with the delimiter line and ends with a line end, so parts can be joined without
// separators. That last line end also belongs to the next delimiter, not to the content.
std::string Part(const std::string& disposition, const std::string& content) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n\r\n" + content + "\r\n";
}

std::string CurlRequest(const Form& form) {
  const std::string body = form.before + "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
                           form.fieldName + "\"; filename=\"" + form.fileName +
                           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + form.image + "\r\n" + form.after +
                           form.ending;
  // The length is counted from the finished body, so it stays right whatever the form changes. A
  // case without its closing boundary thus fails for its form and not for a wrong length.
  return "POST " + form.path + " HTTP/1.1\r\nHost: 127.10.0.1\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         "Content-Type: multipart/form-data; boundary=" + kBoundary + "\r\n" + form.extraHeaders + "\r\n" + body;
}

struct Outcome {
  UploadFacts facts;
  bool wantsContinue;
  std::string form;
};

// EndOfStream comes before the results are read, so that a request cut short gets its verdict. It
// also runs after a finished upload, which must stay complete.
Outcome LenientCheck(const std::string& request, std::size_t piece) {
  LenientUploadCheck check("127.10.0.1");
  testing::FeedInPieces(check, request, piece);
  check.EndOfStream();
  return {check.Facts(), check.WantsContinue(), check.Form()};
}

TEST(LenientUploadCheck, StandardFormPostsAreTaken) {
  const struct {
    const char* name;
    Form form;
    const char* fileName;
    bool wantsContinue;
  } cases[] = {
      {"as curl -F sends it", {}, "fw.bin", false},
      {"asking for 100 Continue", {.extraHeaders = "Expect: 100-continue\r\n"}, "fw.bin", true},
      {"with fields around the file",
       {.before = Part("name=\"a\"", "1"), .after = Part("name=\"b\"", "--" + kBoundary.substr(2))},
       "fw.bin",
       false},
      {"with the sender's directory", {.fileName = "C:\\\\images\\\\fw 2.bin"}, "fw 2.bin", false},
      {"with an empty image", {.image = ""}, "fw.bin", false},
  };
  for (const auto& c : cases) {
    // Pieces of one byte split every delimiter and line end across calls. SIZE_MAX offers all
    // remaining bytes at once, as FeedInPieces caps a piece at what is left.
    for (std::size_t piece : {std::size_t{1}, std::size_t{13}, SIZE_MAX}) {
      const Outcome outcome = LenientCheck(CurlRequest(c.form), piece);
      ASSERT_EQ(outcome.facts.state, UploadState::kComplete) << c.name << ": " << outcome.facts.defect.detail;
      EXPECT_EQ(outcome.facts.fileName, c.fileName) << c.name;
      // The line end before the next delimiter and the fields around the file must not count: the
      // empty image has to give 0, although a line end still follows it.
      EXPECT_EQ(outcome.facts.imageLength, c.form.image.size()) << c.name;
      EXPECT_EQ(outcome.facts.sha256Hex, testing::Sha256Of(c.form.image)) << c.name << ", pieces of " << piece;
      EXPECT_EQ(outcome.wantsContinue, c.wantsContinue) << c.name;
      EXPECT_EQ(outcome.form, "form") << c.name;
    }
  }
}

TEST(LenientUploadCheck, TheDesktopProgramsRequestIsStillCheckedStrictly) {
  const std::string image = testing::SampleImage(500);
  const std::string good = testing::DesktopUpload("127.10.0.1", "fw.bin", image);
  const Outcome taken = LenientCheck(good, 7);
  EXPECT_EQ(taken.facts.state, UploadState::kComplete) << taken.facts.defect.detail;
  EXPECT_EQ(taken.form, "strict");
  EXPECT_EQ(taken.facts.sha256Hex, testing::Sha256Of(image));

  // Swapping the last byte keeps the length as declared, so only the trailer is wrong. The strict
  // code shows that a failed desktop request is not given a second chance as a form.
  const Outcome badTrailer = LenientCheck(good.substr(0, good.size() - 1) + "x", SIZE_MAX);
  EXPECT_EQ(badTrailer.facts.defect.code, "bad-trailer");
}

TEST(LenientUploadCheck, BrokenFormPostsAreRejected) {
  const std::string chunked =
      "POST /appupdate.cgi HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: multipart/form-data; boundary=x\r\n\r\n";
  const struct {
    const char* name;
    std::string request;
    const char* code;
  } cases[] = {
      {"wrong path", CurlRequest({.path = "/upload.cgi"}), "header-mismatch"},
      {"no upfile field", CurlRequest({.fieldName = "file"}), "bad-form"},
      {"no closing boundary", CurlRequest({.ending = ""}), "bad-form"},
      {"a body in chunks", chunked, "bad-form"},
      {"client closes early", CurlRequest({}).substr(0, 2000), "closed-early"},
      {"header without its end", std::string(9000, 'a'), "header-too-long"},
  };
  for (const auto& c : cases) {
    // The early close sends 2000 bytes of a request whose image alone exceeds 3000, so the stream
    // ends before the declared length. The missing closing boundary sends its full length and must
    // be told apart as a bad form.
    const Outcome outcome = LenientCheck(c.request, 64);
    EXPECT_EQ(outcome.facts.state, UploadState::kRejected) << c.name;
    EXPECT_EQ(outcome.facts.defect.code, c.code) << c.name << ": " << outcome.facts.defect.detail;
  }
}

TEST(LenientUploadCheck, AnyBytesEndInAVerdict) {
  const std::string requests[] = {CurlRequest({.image = testing::SampleImage(300)}),
                                  testing::DesktopUpload("127.10.0.1", "fw.bin", testing::SampleImage(300))};
  // The fixed start value makes a failing round repeat on the next run.
  std::uint32_t random = 12345;
  const auto next = [&random](std::uint32_t below) {
    // Unsigned arithmetic wraps at 32 bits, and the shift drops the low bits, which repeat
    // soonest. The first call turns 12345 into 87628868; shifted that is 342300, and modulo 4 it
    // is 0, so round 0 makes one edit.
    random = random * 1664525u + 1013904223u;
    return (random >> 8) % below;
  };
  for (const std::string& original : requests) {
    for (int round = 0; round < 2000; ++round) {
      std::string request = original;
      for (std::uint32_t edits = 1 + next(4); edits > 0; --edits) {
        // The size is never 0, which the modulo could not take: four edits remove at most 32 bytes
        // of a much longer request.
        const std::size_t at = next(static_cast<std::uint32_t>(request.size()));
        switch (next(3)) {
          case 0: request[at] = static_cast<char>(next(256)); break;
          case 1: request.erase(at, 1 + next(8)); break;
          default: request.insert(at, std::string(1 + next(8), static_cast<char>(next(256)))); break;
        }
      }
      const Outcome outcome = LenientCheck(request, 1 + next(64));
      EXPECT_TRUE(outcome.facts.Finished()) << "round " << round;
      // An edit may change nothing that matters, such as an image byte, so acceptance is allowed.
      // What must hold is that a defect code is present exactly when the request was rejected.
      EXPECT_EQ(outcome.facts.state == UploadState::kRejected, !outcome.facts.defect.code.empty()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace norvane::camsim
