// The drop-down next to START SCAN: search and send through every interface
// that can multicast, or through one local address. The list is read again
// each time it opens, so an interface plugged in later can be chosen.
#pragma once

#include <QComboBox>
#include <functional>
#include <optional>
#include <vector>

#include "net/LocalInterfaces.h"

namespace norvane::qt {

class InterfaceChooser final : public QComboBox {
  Q_OBJECT
 public:
  explicit InterfaceChooser(QWidget* parent = nullptr);

  // Reads the local interfaces; set by the program, a test may give its own.
  std::function<std::optional<std::vector<LocalInterface>>()> listInterfaces = ListLocalInterfaces;

  // The address chosen; none for every interface.
  std::optional<Ipv4Octets> Chosen() const;
  // Fills the list anew, keeping the choice when its address is still there.
  void Refresh();

  void showPopup() override;

 signals:
  void chosen();
};

}  // namespace norvane::qt
