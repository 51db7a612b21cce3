// An IPv4 address field: four parts of up to three digits (0 to 255) between
// fixed dots. Typing "." or a part's third digit moves on to the next part (a
// "." right after a third digit moved on is dropped); Backspace and the arrow
// keys cross back over the dots. A whole address pasted into any part fills
// all four.
#pragma once

#include <QFrame>
#include <array>

class QLineEdit;

namespace norvane::qt {

class IpAddressEdit final : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kParts = 4;

  explicit IpAddressEdit(QWidget* parent = nullptr);

  // "a.b.c.d", an empty part left empty: "192.168.0." when the last is blank.
  QString Text() const;
  // Fills the parts from "a.b.c.d"; parts the text lacks are left empty.
  void SetText(const QString& text);
  QLineEdit* Part(int index) const { return m_parts[static_cast<std::size_t>(index)]; }
  // Names each part after the field ("IP address, part 2 of 4") and gives it the field's description.
  void DescribeParts();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Landing { SelectAll, AtStart, AtEnd };

  void OnPartEdited(int index, const QString& text);
  void EnterPart(int index, Landing landing);
  int IndexOf(const QObject* part) const;

  std::array<QLineEdit*, kParts> m_parts{};
  // The part a third digit has just moved the typing to; -1 after any other key.
  int m_enteredByThirdDigit = -1;
};

}  // namespace norvane::qt
