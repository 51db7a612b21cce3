// The phrases the core builds for the window out of numbers and names: the
// status line's parts, the last command's summary and the IP change dialog's
// address suggestion and the cameras it names. English here; the desktop program puts translated
// makers in their place when it makes its window. Operator messages, health
// flag names and camera values are not phrases: they stay English.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvane {

struct ShownPhrases {
  // "No camera listed", "1 camera listed", "4 cameras listed".
  std::function<std::string(int rows)> camerasListed;
  // "searched on eth0 10.0.0.200, eth1 192.168.1.5"; `interfaces` is the list after "on".
  std::function<std::string(const std::string& interfaces)> searchedOn;
  // "3 cameras not listed: the table holds 20000 rows".
  std::function<std::string(long dropped, int tableRows)> notListed;
  // "40 records not listed: they answered no search".
  std::function<std::string(long dropped)> unansweredNotListed;
  // A command's name or an outcome in the last command's summary: "IP change",
  // "applied", "not back". English words come in; the default gives them back.
  std::function<std::string(std::string_view word)> commandWord;
  // "Free in eth0's subnet: 10.0.0.7"; an empty `interfaceName` is "this computer's".
  std::function<std::string(const std::string& interfaceName, const std::string& address)> freeInSubnet;
  // The IP change dialog's line for the one camera it changes: "Changes 02:4E:56:00:00:01, now 10.0.0.95".
  std::function<std::string(const std::string& mac, const std::string& address)> changesCamera;
  // Its first line for several: "3 cameras get 10.0.0.20 to 10.0.0.22:".
  std::function<std::string(int cameras, const std::string& first, const std::string& last)> camerasGetRange;
  // Its last line when not every camera is named: "and 5 more".
  std::function<std::string(int cameras)> andMore;
};

// The English makers, the default.
ShownPhrases EnglishPhrases();
// The phrases in use: English unless the window put others in.
const ShownPhrases& Phrases();
// A command's summary in the window's words: "IP change: 3 applied, 1 not
// applied", each outcome of `counts` (English words, in the order given) that
// counts at least one.
std::string CommandSummary(std::string_view command, const std::vector<std::pair<long, std::string_view>>& counts);
// Puts `phrases` in use; a member left empty keeps its English maker. Called
// on the user-interface thread, before the window shows anything.
void UsePhrases(ShownPhrases phrases);

}  // namespace norvane
