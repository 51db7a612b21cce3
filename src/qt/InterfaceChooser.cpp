#include "qt/InterfaceChooser.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include "discovery/CameraText.h"
#include "qt/QtText.h"

namespace norvane::qt {

InterfaceChooser::InterfaceChooser(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setToolTip(tr("The interface to search on and to send commands through"));
  connect(this, &QComboBox::activated, this, &InterfaceChooser::chosen);
  Refresh();
}

std::optional<Ipv4Octets> InterfaceChooser::Chosen() const {
  // Each item keeps its address as text; "All interfaces" keeps none.
  return ParseIpv4(currentData().toString().toStdString());
}

void InterfaceChooser::Refresh() {
  const QString kept = currentData().toString();
  QSignalBlocker quiet(this);
  clear();
  addItem(tr("All interfaces"), QString());
  if (listInterfaces) {
    for (const LocalInterface& i : listInterfaces().value_or(std::vector<LocalInterface>{})) {
      if (!i.up || !i.multicast) continue;  // a search could not leave through it
      addItem(ToQString(i.name + " " + FormatIpAddr(i.address)), ToQString(FormatIpAddr(i.address)));
    }
  }
  const int keptIndex = findData(kept);
  if (keptIndex >= 0) {
    setCurrentIndex(keptIndex);
  } else {
    // The chosen address has gone: every interface again, and the program hears of it.
    setCurrentIndex(0);
    quiet.unblock();
    if (!kept.isEmpty()) emit chosen();
  }
}

void InterfaceChooser::showPopup() {
  Refresh();
  // The list is as wide as its longest entry, however narrow the box.
  view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
  QComboBox::showPopup();
}

}  // namespace norvane::qt
