#include "qt/IpAddressEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>
#include <utility>

namespace norvane::qt {

namespace {

// Up to three ASCII digits worth 0 to 255.
bool IsOctet(QStringView text) {
  if (text.isEmpty() || text.size() > 3) return false;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return text.toInt() <= 255;
}

// A whole dotted address, as pasted: four parts of 0 to 255.
bool IsDottedAddress(QStringView text) {
  const QList<QStringView> parts = text.split(u'.');
  return parts.size() == IpAddressEdit::kParts && std::all_of(parts.begin(), parts.end(), IsOctet);
}

// One part of the address: empty, or up to three ASCII digits worth 0 to 255.
// A whole address pasted into a part is let through (without the blanks
// around it) for the field to spread over its four parts.
class OctetValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override {
    if (input.contains(u'.')) {
      const QString trimmed = input.trimmed();
      if (!IsDottedAddress(trimmed)) return Invalid;
      input = trimmed;
      position = static_cast<int>(input.size());
      return Acceptable;
    }
    return input.isEmpty() || IsOctet(input) ? Acceptable : Invalid;
  }
};

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  auto* validator = new OctetValidator(this);
  for (int i = 0; i < kParts; ++i) {
    if (i > 0) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setBackgroundRole(QPalette::Base);
      row->addWidget(dot);
    }
    auto* part = new QLineEdit(this);
    part->setFrame(false);
    part->setAlignment(Qt::AlignCenter);
    part->setValidator(validator);
    part->installEventFilter(this);
    connect(part, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnPartEdited(i, text); });
    row->addWidget(part, 1);
    m_parts[static_cast<std::size_t>(i)] = part;
  }
  setFocusProxy(m_parts[0]);
}

void IpAddressEdit::DescribeParts() {
  for (int i = 0; i < kParts; ++i) {
    QLineEdit* part = Part(i);
    part->setAccessibleName(tr("%1, part %2 of %3").arg(accessibleName()).arg(i + 1).arg(kParts));
    part->setAccessibleDescription(accessibleDescription());
  }
}

QString IpAddressEdit::Text() const {
  QStringList parts;
  for (const QLineEdit* part : m_parts) parts << part->text();
  return parts.join(u'.');
}

void IpAddressEdit::SetText(const QString& text) {
  const QStringList parts = text.split(u'.');
  for (int i = 0; i < kParts; ++i) Part(i)->setText(parts.value(i));
}

void IpAddressEdit::OnPartEdited(int index, const QString& text) {
  if (text.contains(u'.')) {  // a whole address, pasted or dropped
    SetText(text);
    EnterPart(kParts - 1, Landing::AtEnd);
    return;
  }
  QLineEdit* part = Part(index);
  if (text.size() == 3 && part->cursorPosition() == 3 && index + 1 < kParts) {
    EnterPart(index + 1, Landing::SelectAll);
    m_enteredByThirdDigit = index + 1;
  }
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
  const int index = IndexOf(watched);
  if (index < 0 || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QLineEdit* part = Part(index);
  const bool atStart = part->cursorPosition() == 0 && !part->hasSelectedText();
  const bool atEnd = part->cursorPosition() == part->text().size() && !part->hasSelectedText();
  const bool hasNext = index + 1 < kParts;
  const bool hasPrevious = index > 0;
  // The dot typed after a third digit belongs to the move that digit made.
  const bool enteredByThirdDigit = std::exchange(m_enteredByThirdDigit, -1) == index;
  switch (key->key()) {
    case Qt::Key_Period:
      // Dropped right after a third digit moved on (the part may hold the old
      // address's text) and in an empty part, so that "192." never skips a part.
      if (hasNext && !enteredByThirdDigit && !part->text().isEmpty()) EnterPart(index + 1, Landing::SelectAll);
      return true;
    case Qt::Key_Right:
      if (!(atEnd && hasNext)) break;
      EnterPart(index + 1, Landing::AtStart);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
      if (!(atStart && hasPrevious)) break;
      EnterPart(index - 1, Landing::AtEnd);
      return true;
    default: break;
  }
  return QFrame::eventFilter(watched, event);
}

void IpAddressEdit::EnterPart(int index, Landing landing) {
  QLineEdit* part = Part(index);
  part->setFocus(Qt::OtherFocusReason);
  switch (landing) {
    case Landing::SelectAll: part->selectAll(); break;
    case Landing::AtStart: part->setCursorPosition(0); break;
    case Landing::AtEnd: part->setCursorPosition(static_cast<int>(part->text().size())); break;
  }
}

int IpAddressEdit::IndexOf(const QObject* part) const {
  for (int i = 0; i < kParts; ++i) {
    if (Part(i) == part) return i;
  }
  return -1;
}

}  // namespace norvane::qt
