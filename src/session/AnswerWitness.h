// Who answered for a camera while an operation on it ran. A camera is its MAC
// address together with the address it answers from; a record with the MAC
// address from another address is another host's word, and the protocol has no
// way to tell which of the two is the camera. So an operation's outcome rests
// on the camera's own address: an answer from an address the operation does
// not allow, or from two addresses at once (both answering search after
// search, where a camera that moved falls silent at its old address), makes
// the outcome disputed, never verified or updated.
#pragma once

#include <map>
#include <vector>

#include "discovery/CameraReply.h"

namespace norvane {

class AnswerWitness {
 public:
  // Follows the answers carrying `mac` from now on. `bound`: the addresses the
  // camera may answer from (its own, and a new one it is given); empty when
  // any may do (a camera that may take a new address by itself). `cameras`:
  // how many cameras answer with the MAC address (more than one for clones the
  // operation was sent to on purpose).
  void Follow(const MacBytes& mac, std::vector<Ipv4Octets> bound, int cameras = 1);
  // A reply, when `searchesSent` searches had gone out; only answers to a
  // search of this run count.
  void OnReply(const CameraReply& reply, long searchesSent);

  // Whether an answer from `source` speaks for the camera of `mac`.
  bool Allows(const MacBytes& mac, const Ipv4Octets& source) const;
  // Whether another address spoke for the camera.
  bool Disputed(const MacBytes& mac) const;
  // Every address that answered with `mac`, in the order they first did.
  std::vector<Ipv4Octets> AnsweredFrom(const MacBytes& mac) const;
  bool Follows(const MacBytes& mac) const { return m_cameras.contains(mac); }

 private:
  struct Answers {
    Ipv4Octets address{};
    long first = 0;  // searches sent when its first and latest answer came
    long last = 0;
  };
  struct Camera {
    std::vector<Ipv4Octets> bound;
    int cameras = 1;
    std::vector<Answers> answers;  // one per address, in order of the first answer
    bool disputed = false;
  };
  static bool Concurrent(const Camera& camera);

  std::map<MacBytes, Camera> m_cameras;
};

}  // namespace norvane
