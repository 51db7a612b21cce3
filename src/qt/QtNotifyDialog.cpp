#include "qt/QtNotifyDialog.h"

#include <array>

#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = PopupControlKind;
constexpr int kCountLabel = 1038;

constexpr std::array kControls = {
    PopupControlSpec{kOkButtonId, K::AnswerButton, "Yes", 25, 29, 50, 14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, "No", 79, 29, 50, 14},
    PopupControlSpec{CNotifyDlg::IDC_QUESTION, K::Label, CNotifyDlg::kTemplateQuestion, 35, 17, 106, 8},
    // Ends where it always did, 2 du short of the count; its text in the dialog font needs 69 du.
    PopupControlSpec{kCountLabel, K::Label, "Selected Cameras :", 64, 2, 69, 14},
    PopupControlSpec{CNotifyDlg::IDC_COUNT, K::CountField, "", 135, 2, 17, 14},
};

constexpr PopupTemplate kTemplate{155, 47, DialogPicture::Warning, kControls};

}  // namespace

QtNotifyDialog::QtNotifyDialog(CNotifyDlg& logic, QWidget* parent) : PopupDialog(kTemplate, parent), m_logic(logic) {}

void QtNotifyDialog::InitDialog() { m_logic.OnInitDialog(*this); }

}  // namespace norvane::qt
