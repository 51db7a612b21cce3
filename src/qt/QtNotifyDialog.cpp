#include "qt/QtNotifyDialog.h"

#include <array>

#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = PopupControlKind;
constexpr int kCountLabel = 1038;

constexpr std::array kControls = {
    PopupControlSpec{kOkButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Yes"), 25, 29, 50,
                     14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "No"), 79, 29,
                     50, 14},
    PopupControlSpec{CNotifyDlg::IDC_QUESTION, K::Label, CNotifyDlg::kTemplateQuestion, 35, 17, 106, 8},
    PopupControlSpec{kCountLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Selected Cameras :"), 67,
                     2, 66, 14},
    PopupControlSpec{CNotifyDlg::IDC_COUNT, K::CountField, "", 135, 2, 17, 14},
};

constexpr PopupTemplate kTemplate{155, 47, DialogPicture::Warning, kControls};

}  // namespace

QtNotifyDialog::QtNotifyDialog(CNotifyDlg& logic, QWidget* parent)
    : PopupDialog(kTemplate, NotifyAccessibleTexts(), parent), m_logic(logic) {}

void QtNotifyDialog::InitDialog() { m_logic.OnInitDialog(*this); }

}  // namespace norvane::qt
