/*
 * Holds one program-wide set of replaceable functions that word the shown texts, English until
 * UsePhrases changes it. Phrases hands out a reference to that set and UsePhrases assigns into it
 * member by member, so a reference taken earlier gives the new wording too. Nothing here locks the
 * set: replace it while no other thread reads it.
 */
#include "discovery/ShownPhrases.h"

#include <utility>

namespace norvane {

ShownPhrases EnglishPhrases() {
  ShownPhrases english;
  // The return type is spelled out because the two returns differ, a literal and a std::string,
  // and could not be deduced.
  english.camerasListed = [](int rows) -> std::string {
    if (rows == 0) return "No camera listed";
    return std::to_string(rows) + (rows == 1 ? " camera listed" : " cameras listed");
  };
  english.searchedOn = [](const std::string& interfaces) { return "searched on " + interfaces; };
  english.notListed = [](long dropped, int tableRows) {
    return std::to_string(dropped) + (dropped == 1 ? " camera" : " cameras") + " not listed: the table holds " +
           std::to_string(tableRows) + " rows";
  };
  english.unansweredNotListed = [](long dropped) {
    return std::to_string(dropped) + (dropped == 1 ? " record" : " records") + " not listed: they answered no search";
  };
  english.commandWord = [](std::string_view word) { return std::string(word); };
  english.freeInSubnet = [](const std::string& interfaceName, const std::string& address) {
    // "eth0" gives "Free in eth0's subnet: ", an empty name "Free in this computer's subnet: ".
    const std::string where = interfaceName.empty() ? "this computer's" : interfaceName + "'s";
    return "Free in " + where + " subnet: " + address;
  };
  english.changesCamera = [](const std::string& mac, const std::string& address) {
    return "Changes " + mac + ", now " + address;
  };
  english.camerasGetRange = [](int cameras, const std::string& first, const std::string& last) {
    return std::to_string(cameras) + " cameras get " + first + " to " + last + ":";
  };
  english.andMore = [](int cameras) { return "and " + std::to_string(cameras) + " more"; };
  return english;
}

namespace {

ShownPhrases& InUse() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialization.
  static ShownPhrases phrases = EnglishPhrases();
  return phrases;
}

}  // namespace

const ShownPhrases& Phrases() { return InUse(); }

void UsePhrases(ShownPhrases phrases) {
  // Fills the gaps: a member passed empty goes back to English, not to an earlier replacement, and
  // is never left empty, since calling an empty std::function throws.
  ShownPhrases english = EnglishPhrases();
  ShownPhrases& inUse = InUse();
  inUse.camerasListed = phrases.camerasListed ? std::move(phrases.camerasListed) : std::move(english.camerasListed);
  inUse.searchedOn = phrases.searchedOn ? std::move(phrases.searchedOn) : std::move(english.searchedOn);
  inUse.notListed = phrases.notListed ? std::move(phrases.notListed) : std::move(english.notListed);
  inUse.unansweredNotListed = phrases.unansweredNotListed ? std::move(phrases.unansweredNotListed)
                                                          : std::move(english.unansweredNotListed);
  inUse.commandWord = phrases.commandWord ? std::move(phrases.commandWord) : std::move(english.commandWord);
  inUse.freeInSubnet = phrases.freeInSubnet ? std::move(phrases.freeInSubnet) : std::move(english.freeInSubnet);
  inUse.changesCamera = phrases.changesCamera ? std::move(phrases.changesCamera) : std::move(english.changesCamera);
  inUse.camerasGetRange = phrases.camerasGetRange ? std::move(phrases.camerasGetRange)
                                                  : std::move(english.camerasGetRange);
  inUse.andMore = phrases.andMore ? std::move(phrases.andMore) : std::move(english.andMore);
}

std::string CommandSummary(std::string_view command, const std::vector<std::pair<long, std::string_view>>& counts) {
  std::string text = Phrases().commandWord(command) + ":";
  // Becomes a comma only after a count was written, so a skipped zero leaves no stray one: in
  // English, "reboot" with 3 "done", 0 "refused" and 1 "silent" gives "reboot: 3 done, 1 silent".
  // With all counts zero, "reboot:" remains.
  const char* separator = " ";
  for (const auto& [n, outcome] : counts) {
    if (n == 0) continue;
    text += separator + std::to_string(n) + " " + Phrases().commandWord(outcome);
    separator = ", ";
  }
  return text;
}

}  // namespace norvane
