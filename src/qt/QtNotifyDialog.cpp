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

// Before an update the same question comes with the image it will send and the
// choices of how it rolls out.
constexpr std::array kUpdateControls = {
    PopupControlSpec{CNotifyDlg::IDC_QUESTION, K::Label, CNotifyDlg::kTemplateQuestion, 35, 17, 106, 8},
    PopupControlSpec{kCountLabel, K::Label, "Selected Cameras :", 67, 2, 66, 14},
    PopupControlSpec{CNotifyDlg::IDC_COUNT, K::CountField, "", 135, 2, 17, 14},
    PopupControlSpec{-1, K::Label, "Image :", 8, 34, 40, 8},
    PopupControlSpec{CNotifyDlg::IDC_IMAGE, K::Label, "", 50, 34, 262, 8},
    PopupControlSpec{-1, K::Label, "SHA-256 :", 8, 46, 40, 8},
    PopupControlSpec{CNotifyDlg::IDC_SHA256, K::Label, "", 50, 46, 262, 8},
    PopupControlSpec{-1, K::Label, "Cameras at a time :", 8, 62, 72, 8},
    PopupControlSpec{CNotifyDlg::IDC_PARALLEL, K::Edit, "", 82, 60, 34, 12},
    PopupControlSpec{-1, K::Label, "Stop after failures :", 130, 62, 74, 8},
    PopupControlSpec{CNotifyDlg::IDC_MAX_FAILURES, K::Edit, "", 206, 60, 34, 12},
    PopupControlSpec{CNotifyDlg::IDC_CANARY, K::CheckBox,
                     "One camera first; the others once it is back on the new firmware", 8, 78, 300, 10},
    PopupControlSpec{kOkButtonId, K::AnswerButton, "Yes", 104, 96, 50, 14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, "No", 162, 96, 50, 14},
};

constexpr PopupTemplate kUpdateTemplate{316, 116, DialogPicture::Warning, kUpdateControls};

}  // namespace

QtNotifyDialog::QtNotifyDialog(CNotifyDlg& logic, QWidget* parent)
    : PopupDialog(logic.m_mode == NotifyMode::kUpdate ? kUpdateTemplate : kTemplate, parent), m_logic(logic) {}

void QtNotifyDialog::InitDialog() { m_logic.OnInitDialog(*this); }

}  // namespace norvane::qt
