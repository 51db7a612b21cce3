#include "qt/IpAddressEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace norvane::qt {

namespace {

// One part of the address: empty, or up to three ASCII digits worth 0 to 255.
class OctetValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& /*position*/) const override {
    if (input.size() > 3) return Invalid;
    for (QChar c : input) {
      if (c < u'0' || c > u'9') return Invalid;
    }
    return input.isEmpty() || input.toInt() <= 255 ? Acceptable : Invalid;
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
    part->setMaxLength(3);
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
  QLineEdit* part = Part(index);
  if (text.size() == 3 && part->cursorPosition() == 3 && index + 1 < kParts) {
    EnterPart(index + 1, Landing::SelectAll);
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
  switch (key->key()) {
    case Qt::Key_Period:
      // A dot in an empty part is dropped, so that "192." typed right after
      // the third digit moved on does not skip a part.
      if (hasNext && !part->text().isEmpty()) EnterPart(index + 1, Landing::SelectAll);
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
