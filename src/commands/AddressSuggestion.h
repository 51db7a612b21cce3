// A free address for a camera seen outside the subnet of the interface its
// reply reached: the lowest host address of that interface's subnet that no
// listed camera uses. The IP-change dialog offers it; the operator applies it.
#pragma once

#include <optional>
#include <string>

#include "discovery/CameraTable.h"

namespace norvane {

struct AddressSuggestion {
  std::string interfaceName;  // "eth0"
  Ipv4Octets address{};       // free in that interface's subnet
  Ipv4Octets mask{};          // the interface's mask
};

// For row `row` when it is flagged "subnet mismatch" and the receiving
// interface's subnet is known and has a free address; nothing otherwise.
std::optional<AddressSuggestion> SuggestFreeAddress(const CameraTable& table, int row);

// "Free in eth0's subnet: 10.0.0.7", in the language of ShownPhrases.
std::string SuggestionText(const AddressSuggestion& suggestion);

}  // namespace norvane
