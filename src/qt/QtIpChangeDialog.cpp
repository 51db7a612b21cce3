#include "qt/QtIpChangeDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "qt/IpAddressEdit.h"
#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = PopupControlKind;
using L = CIpChangeDlg;
constexpr int kCountLabel = 1027;
constexpr int kSetupFrame = 1029;
constexpr int kIpAddrLabel = 1038;
constexpr int kGatewayLabel = 1034;
constexpr bool kHidden = false;
// Space between the last row shown and the bottom of the frame, in dialog units.
constexpr int kFramePaddingDu = 6;
// How much lower the answers and the window's bottom go when the suggestion row shows.
constexpr int kSuggestionRowDu = 18;
// Space above and below the lines that name the cameras, in dialog units.
constexpr int kTargetsGapDu = 4;
// The widest address: the names' room is measured with it in every place.
constexpr const char* kWidestAddress = "255.255.255.255";

// The picture top-left, the count top-right, the address rows in their frame,
// the answers centred at the bottom. The address-mode list is never shown.
constexpr std::array kControls = {
    PopupControlSpec{kOkButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Apply"), 28, 130,
                     50, 14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Cancel"), 82,
                     130, 50, 14},
    PopupControlSpec{kCountLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Select Cameras :"), 78,
                     4, 60, 14},
    PopupControlSpec{L::IDC_COUNT, K::CountField, "", 140, 4, 17, 14},
    PopupControlSpec{L::IDC_MODE_LIST, K::ComboBox, "", 30, 4, 44, 14, kHidden},
    PopupControlSpec{kSetupFrame, K::GroupBox, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "IP Setup"), 7, 24,
                     146, 100},
    PopupControlSpec{kIpAddrLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "IP Addr :"), 16, 36,
                     40, 14},
    PopupControlSpec{L::IDC_IP_ADDR, K::IpAddress, "", 58, 36, 88, 14},
    PopupControlSpec{kGatewayLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Gatway :"), 16, 53,
                     40, 14},
    PopupControlSpec{L::IDC_GATEWAY, K::IpAddress, "", 58, 53, 88, 14},
    PopupControlSpec{L::IDC_NET_MASK_LABEL, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Netmask :"),
                     16, 70, 40, 14},
    PopupControlSpec{L::IDC_NET_MASK, K::IpAddress, "", 58, 70, 88, 14},
    PopupControlSpec{L::IDC_DNS1_LABEL, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "DDNS 1 :"), 16,
                     87, 40, 14},
    PopupControlSpec{L::IDC_DNS1, K::IpAddress, "", 58, 87, 88, 14},
    PopupControlSpec{L::IDC_DNS2_LABEL, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "DDNS 2 :"), 16,
                     104, 40, 14},
    PopupControlSpec{L::IDC_DNS2, K::IpAddress, "", 58, 104, 88, 14},
    // Shown only with a suggested address; the answers then move down to make room.
    PopupControlSpec{L::IDC_SUGGESTION, K::Label, "", 9, 130, 112, 14, kHidden},
    PopupControlSpec{L::IDC_USE_SUGGESTION, K::PushButton, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Use"),
                     122, 130, 31, 14, kHidden},
    // The cameras changed; placed under the frame, with the window grown to hold it.
    PopupControlSpec{L::IDC_TARGETS, K::Label, "", 9, 130, 144, 10, kHidden},
};

constexpr PopupTemplate kTemplate{160, 150, DialogPicture::IpMonitor, kControls};

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

QtIpChangeDialog::QtIpChangeDialog(CIpChangeDlg& logic, QWidget* parent)
    : PopupDialog(kTemplate, IpChangeAccessibleTexts(), parent), m_logic(logic) {}

void QtIpChangeDialog::InitDialog() {
  const bool compact = m_logic.OnInitDialog(*this);
  FillModeList();
  if (compact) ShowCompactForm();
  if (!compact && m_logic.m_suggestion) ShowSuggestionRow();
  ShowTargets();
}

void QtIpChangeDialog::ShowTargets() {
  auto* names = static_cast<QLabel*>(Control(L::IDC_TARGETS));
  if (m_logic.m_targets.empty()) return;
  names->setTextFormat(Qt::PlainText);
  names->setWordWrap(true);
  names->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for the longest text any typed address can give, so that the window
  // never changes size as the operator types.
  const QString shown = names->text();
  names->setText(QString::fromStdString(m_logic.TargetText(kWidestAddress)));
  const QWidget* frame = Control(kSetupFrame);
  const int top = frame->geometry().bottom() + 1 + Units().Y(kTargetsGapDu);
  const int height = names->heightForWidth(frame->width());
  names->setText(shown);
  names->setGeometry(frame->x(), top, frame->width(), height);
  // Everything under the frame moves down by what the names take.
  const int shift = height + Units().Y(kTargetsGapDu);
  for (int id : {kOkButtonId, kCancelButtonId, L::IDC_SUGGESTION, L::IDC_USE_SUGGESTION}) {
    QWidget* control = Control(id);
    control->move(control->x(), control->y() + shift);
  }
  resize(width(), this->height() + shift);
  auto* address = static_cast<IpAddressEdit*>(Control(L::IDC_IP_ADDR));
  for (int part = 0; part < IpAddressEdit::kParts; ++part) {
    connect(address->Part(part), &QLineEdit::textChanged, this, [this] { m_logic.OnAddressEdited(*this); });
  }
}

void QtIpChangeDialog::ShowSuggestionRow() {
  const int shift = Units().Y(kSuggestionRowDu);
  resize(width(), height() + shift);
  for (int id : {kOkButtonId, kCancelButtonId}) Control(id)->move(Control(id)->x(), Control(id)->y() + shift);
  connect(static_cast<QPushButton*>(Control(L::IDC_USE_SUGGESTION)), &QPushButton::clicked, this,
          [this] { m_logic.OnUseSuggestion(*this); });
}

void QtIpChangeDialog::FillModeList() {
  auto* list = static_cast<QComboBox*>(Control(L::IDC_MODE_LIST));
  for (const std::string& entry : m_logic.m_modeEntries) list->addItem(QString::fromStdString(entry));
}

void QtIpChangeDialog::ShowCompactForm() {
  // Same place and width, lower; the logic has hidden the rows below the gateway.
  resize(width(), CIpChangeDlg::kCompactHeightPx);
  QWidget* apply = Control(kOkButtonId);
  QWidget* cancel = Control(kCancelButtonId);
  const PixelRect client{0, 0, width(), height()};
  const auto [applyRect, cancelRect] = CIpChangeDlg::CompactButtonRects(client, apply->width(), apply->height(),
                                                                        cancel->width(), cancel->height());
  apply->setGeometry(ToQRect(applyRect));
  cancel->setGeometry(ToQRect(cancelRect));
  // The frame closes under the gateway row instead of running off the window.
  QWidget* frame = Control(kSetupFrame);
  const int frameBottom = Control(L::IDC_GATEWAY)->geometry().bottom() + 1 + Units().Y(kFramePaddingDu);
  frame->resize(frame->width(), frameBottom - frame->y());
}

}  // namespace norvane::qt
