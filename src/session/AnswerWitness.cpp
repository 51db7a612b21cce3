#include "session/AnswerWitness.h"

#include <algorithm>

namespace norvane {

void AnswerWitness::Follow(const MacBytes& mac, std::vector<Ipv4Octets> bound, int cameras) {
  Camera& camera = m_cameras[mac];
  camera.bound = std::move(bound);
  camera.cameras = std::max(cameras, 1);
  camera.answers.clear();
  camera.disputed = false;
}

bool AnswerWitness::Allows(const MacBytes& mac, const Ipv4Octets& source) const {
  const auto it = m_cameras.find(mac);
  if (it == m_cameras.end() || it->second.bound.empty()) return true;
  const std::vector<Ipv4Octets>& bound = it->second.bound;
  return std::find(bound.begin(), bound.end(), source) != bound.end();
}

void AnswerWitness::OnReply(const CameraReply& reply, long searchesSent) {
  if (!reply.answered) return;
  const auto it = m_cameras.find(reply.record.Get(fields::macAddr));
  if (it == m_cameras.end()) return;
  Camera& camera = it->second;
  const Ipv4Octets& source = reply.origin.source;
  auto answers = std::find_if(camera.answers.begin(), camera.answers.end(),
                              [&](const Answers& a) { return a.address == source; });
  if (answers == camera.answers.end()) {
    camera.answers.push_back({source, searchesSent, searchesSent});
  } else {
    answers->last = searchesSent;
  }
  // Once disputed, it stays so: a lie is not undone by the truth after it.
  camera.disputed = camera.disputed || !Allows(it->first, source) || Concurrent(camera);
}

bool AnswerWitness::Concurrent(const Camera& camera) {
  // Each address answered from its first search to its last; a camera that
  // moved answers from one address after the other, so more addresses than
  // cameras answering over one search means another host speaks for it.
  for (const Answers& at : camera.answers) {
    int answering = 0;
    for (const Answers& other : camera.answers) {
      answering += other.first <= at.first && at.first <= other.last ? 1 : 0;
    }
    if (answering > camera.cameras) return true;
  }
  return false;
}

bool AnswerWitness::Disputed(const MacBytes& mac) const {
  const auto it = m_cameras.find(mac);
  return it != m_cameras.end() && it->second.disputed;
}

std::vector<Ipv4Octets> AnswerWitness::AnsweredFrom(const MacBytes& mac) const {
  std::vector<Ipv4Octets> addresses;
  if (const auto it = m_cameras.find(mac); it != m_cameras.end()) {
    for (const Answers& answers : it->second.answers) addresses.push_back(answers.address);
  }
  return addresses;
}

}  // namespace norvane
