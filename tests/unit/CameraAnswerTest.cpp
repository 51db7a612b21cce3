// Reading the camera's HTTP answer to an upload: the final status line
// decides, however the bytes are cut into pieces.
#include <gtest/gtest.h>

#include <string>

#include "update/CameraAnswer.h"

namespace norvane {
namespace {

using Outcome = CameraAnswer::Outcome;

// Turns an outcome into a word so that a failed check prints it in plain text. The switch has no
// default; a value outside the five gives "?" after it.
const char* Name(Outcome o) {
  switch (o) {
    case Outcome::kPending: return "pending";
    case Outcome::kAccepted: return "accepted";
    case Outcome::kRefused: return "refused";
    case Outcome::kNoStatus: return "no status";
    case Outcome::kNothing: return "nothing";
  }
  return "?";
}

// Each case gives the bytes, whether the connection then closed, and the result and status line
// expected. An unfinished line stays pending while the connection is open: "HTTP/1.1 40" decides
// nothing yet, but "HTTP/1.1 400 Bad Req" followed by the close counts as a refusal.
TEST(CameraAnswerTest, TheFinalStatusLineDecidesInPiecesOfAnySize) {
  const struct {
    const char* name;
    std::string bytes;
    bool ended;  // the camera closed after the bytes
    Outcome outcome;
    std::string statusLine;
  } cases[] = {
      {"ok", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, Outcome::kAccepted, "HTTP/1.1 200 OK"},
      {"no content, bare LF", "HTTP/1.0 204 No Content\n", false, Outcome::kAccepted, "HTTP/1.0 204 No Content"},
      {"no reason text", "HTTP/1.1 200\r\n", false, Outcome::kAccepted, "HTTP/1.1 200"},
      {"bad request", "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n", false, Outcome::kRefused,
       "HTTP/1.1 400 Bad Request"},
      {"server error", "HTTP/1.1 503 Busy\r\n", false, Outcome::kRefused, "HTTP/1.1 503 Busy"},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /\r\n\r\n", false, Outcome::kRefused, "HTTP/1.1 302 Found"},
      {"status line cut by the close", "HTTP/1.1 400 Bad Req", true, Outcome::kRefused, "HTTP/1.1 400 Bad Req"},
      {"interim, then final", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", false, Outcome::kAccepted,
       "HTTP/1.1 200 OK"},
      {"interim with a header, then refusal", "HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 413 Too Large\r\n", false,
       Outcome::kRefused, "HTTP/1.1 413 Too Large"},
      {"control bytes in the reason", "HTTP/1.1 400 Bad\x1b[2J\r\n", false, Outcome::kRefused,
       "HTTP/1.1 400 Bad\\x1b[2J"},
      {"C1, bidi control and a stray byte in the reason", "HTTP/1.1 400 \xC2\x9B\xE2\x80\xAE\x9B!\r\n", false,
       Outcome::kRefused, "HTTP/1.1 400 \\u009b\\u202e\xEF\xBF\xBD!"},
      {"only the interim answer so far", "HTTP/1.1 100 Continue\r\n\r\n", false, Outcome::kPending, ""},
      {"only the interim answer, then close", "HTTP/1.1 100 Continue\r\n\r\n", true, Outcome::kNoStatus, ""},
      {"half a status line", "HTTP/1.1 40", false, Outcome::kPending, ""},
      {"a page without status line", "<html>done</html>\r\n", true, Outcome::kNoStatus, ""},
      {"a four-digit code", "HTTP/1.1 2000 OK\r\n", true, Outcome::kNoStatus, ""},
      {"no version", "HTTP 200 OK\r\n", true, Outcome::kNoStatus, ""},
      {"closed without a byte", "", true, Outcome::kNothing, ""},
      {"nothing yet", "", false, Outcome::kPending, ""},
  };
  for (const auto& c : cases) {
    // Pieces of one byte put a boundary at each possible place, also between CR and LF and inside
    // a UTF-8 character. 4096 is longer than any text in the table, so there the whole answer
    // arrives in one call.
    for (std::size_t piece : {1u, 2u, 7u, 4096u}) {
      CameraAnswer answer;
      // substr shortens the last piece to what is left, so the length needs no rounding.
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        answer.Take(std::string_view(c.bytes).substr(at, piece));
      if (c.ended) answer.End();
      // One side is made a std::string so that the words are compared by content, not by pointer.
      EXPECT_EQ(Name(answer.Result()), std::string(Name(c.outcome))) << c.name << ", pieces of " << piece;
      EXPECT_EQ(answer.StatusLine(), c.statusLine) << c.name << ", pieces of " << piece;
    }
  }
}

// Beyond kMaxBytes the reader stops looking, so a peer that never ends its line cannot keep the
// result pending.
TEST(CameraAnswerTest, AtMostAKibibyteIsLookedAt) {
  // A status line that would end just past the limit is never seen.
  const std::string lead(CameraAnswer::kMaxBytes - 10, 'x');
  CameraAnswer late;
  // The filler and its CRLF use all but 8 bytes of the limit. Just "HTTP/1.1" still fits, without
  // a code, so there is no status to report.
  late.Take(lead + "\r\nHTTP/1.1 400 Bad Request\r\n");
  EXPECT_EQ(late.Result(), Outcome::kNoStatus);

  // One that ends on the last byte allowed still counts.
  const std::string status = "HTTP/1.1 400 Bad Request\n";
  CameraAnswer onTheEdge;
  // The status line with its LF is 25 bytes. The filler is kMaxBytes - 26 and its own LF is one
  // more, which makes the total exactly kMaxBytes.
  onTheEdge.Take(std::string(CameraAnswer::kMaxBytes - status.size() - 1, 'x') + "\n" + status);
  EXPECT_EQ(onTheEdge.Result(), Outcome::kRefused);

  // Endless bytes without a line end settle the answer too, and what follows is ignored.
  CameraAnswer endless;
  // 10,000 bytes without a line end; the result must be settled by the limit, since End has not
  // been called yet.
  for (int i = 0; i < 100; ++i) endless.Take(std::string(100, 'y'));
  EXPECT_EQ(endless.Result(), Outcome::kNoStatus);
  // The leading LF would close the long line and make the next one a valid status line, if bytes
  // were still being read.
  endless.Take("\nHTTP/1.1 200 OK\r\n");
  endless.End();
  EXPECT_EQ(endless.Result(), Outcome::kNoStatus);
  EXPECT_EQ(endless.StatusLine(), "");

  // A settled answer stays as it is.
  CameraAnswer settled;
  // Both lines come in one call, so the reader must stop at the first final status inside a piece,
  // not just between pieces.
  settled.Take("HTTP/1.1 200 OK\r\nHTTP/1.1 400 Bad Request\r\n");
  settled.End();
  EXPECT_EQ(settled.Result(), Outcome::kAccepted);
}

}  // namespace
}  // namespace norvane
