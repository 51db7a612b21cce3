#include "qt/InterfaceChooser.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include "discovery/CameraText.h"
#include "qt/QtText.h"

namespace norvane::qt {

namespace {

// An address as the item's data: 0 for every interface (0.0.0.0 is no local address).
quint32 AddressKey(const Ipv4Octets& a) {
  return (quint32{a[0]} << 24) | (quint32{a[1]} << 16) | (quint32{a[2]} << 8) | quint32{a[3]};
}

}  // namespace

InterfaceChooser::InterfaceChooser(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setToolTip(QStringLiteral("The interface to search on and to send commands through"));
  connect(this, &QComboBox::activated, this, &InterfaceChooser::chosen);
  Refresh();
}

std::optional<Ipv4Octets> InterfaceChooser::Chosen() const {
  const quint32 key = currentData().toUInt();
  if (key == 0) return std::nullopt;
  return Ipv4Octets{static_cast<std::uint8_t>(key >> 24), static_cast<std::uint8_t>(key >> 16),
                    static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
}

void InterfaceChooser::Refresh() {
  const quint32 kept = currentData().toUInt();
  QSignalBlocker quiet(this);
  clear();
  addItem(QStringLiteral("All interfaces"), quint32{0});
  if (listInterfaces) {
    for (const LocalInterface& i : listInterfaces().value_or(std::vector<LocalInterface>{})) {
      if (!i.up || !i.multicast) continue;  // a search could not leave through it
      addItem(ToQString(i.name + " " + FormatIpAddr(i.address)), AddressKey(i.address));
    }
  }
  const int keptIndex = findData(kept);
  if (keptIndex >= 0) {
    setCurrentIndex(keptIndex);
  } else {
    // The chosen address has gone: every interface again, and the program hears of it.
    setCurrentIndex(0);
    quiet.unblock();
    if (kept != 0) emit chosen();
  }
}

void InterfaceChooser::showPopup() {
  Refresh();
  // The list is as wide as its longest entry, however narrow the box.
  view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
  QComboBox::showPopup();
}

}  // namespace norvane::qt
