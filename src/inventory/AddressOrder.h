// The order the inventory lists cameras in: by MAC address, then by the
// address each answered from as a number, as an operator reads addresses
// (127.10.0.3 before 127.10.0.23), not as text.
#pragma once

#include <string_view>

namespace norvane {

// True when `a` comes before `b`: IPv4 addresses by their value; a text that
// is no address (a file could hold anything) after every address, by its text.
bool AddressTextBefore(std::string_view a, std::string_view b);

// True when the camera (`macA`, `sourceA`) comes before (`macB`, `sourceB`).
bool InventoryBefore(std::string_view macA, std::string_view sourceA, std::string_view macB, std::string_view sourceB);

}  // namespace norvane
