/*
 * Asks a yes/no question in one of two fixed layouts, picked by the logic's mode at construction;
 * a later change of mode does not change the controls. The base constructor creates the chosen
 * controls, then InitDialog lets the logic fill them. Both layouts share the ids of the question,
 * the count and the answers, so the same calls reach them in either.
 */
#include "qt/QtNotifyDialog.h"

#include <array>

#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = PopupControlKind;
// Ids need to be unique only within one layout, since each dialog looks them up in its own map:
// the IP change dialog uses 1038 for another caption.
constexpr int kCountLabel = 1038;

// The template keeps only a span over this array, so the array has to live as long as the template
// does.
constexpr std::array kControls = {
    PopupControlSpec{kOkButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Yes"), 25, 29, 50,
                     14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "No"), 79, 29,
                     50, 14},
    PopupControlSpec{CNotifyDlg::IDC_QUESTION, K::Label, CNotifyDlg::kTemplateQuestion, 35, 17, 106, 8},
    // Ends where it always did, 2 du short of the count; its text in the dialog font needs 69 du.
    PopupControlSpec{kCountLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Selected Cameras :"), 64,
                     2, 69, 14},
    PopupControlSpec{CNotifyDlg::IDC_COUNT, K::CountField, "", 135, 2, 17, 14},
};

// Yes spans 25 to 75 and No 79 to 129, which leaves 25 and 26 units at the sides of 155.
constexpr PopupTemplate kTemplate{155, 47, DialogPicture::Warning, kControls};

// Before an update the same question comes with the image it will send and the
// choices of how it rolls out.
constexpr std::array kUpdateControls = {
    PopupControlSpec{CNotifyDlg::IDC_QUESTION, K::Label, CNotifyDlg::kTemplateQuestion, 35, 17, 106, 8},
    PopupControlSpec{kCountLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Selected Cameras :"), 64,
                     2, 69, 14},
    PopupControlSpec{CNotifyDlg::IDC_COUNT, K::CountField, "", 135, 2, 17, 14},
    PopupControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Image :"), 8, 34, 44, 8},
    PopupControlSpec{CNotifyDlg::IDC_IMAGE, K::Label, "", 54, 34, 272, 8},
    PopupControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "SHA-256 :"), 8, 46, 44, 8},
    PopupControlSpec{CNotifyDlg::IDC_SHA256, K::Label, "", 54, 46, 272, 8},
    PopupControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Cameras at a time :"), 8, 62, 80,
                     8},
    PopupControlSpec{CNotifyDlg::IDC_PARALLEL, K::Edit, "", 90, 60, 34, 12},
    PopupControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Stop after failures :"), 136, 62,
                     84, 8},
    PopupControlSpec{CNotifyDlg::IDC_MAX_FAILURES, K::Edit, "", 222, 60, 34, 12},
    PopupControlSpec{CNotifyDlg::IDC_CANARY, K::CheckBox,
                     QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog",
                                       "One camera first; the others once it is back on the new firmware"),
                     8, 78, 300, 10},
    PopupControlSpec{kOkButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Yes"), 112, 96, 50,
                     14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "No"), 170, 96,
                     50, 14},
};

// The answers come last in this array, but Yes is still given the first focus, because the base
// finds it by id and not by position. They span 112 to 220, leaving 112 units on either side of
// 332.
constexpr PopupTemplate kUpdateTemplate{332, 116, DialogPicture::Warning, kUpdateControls};

}  // namespace

// The mode is read through the parameter, because the base is initialised before m_logic.
QtNotifyDialog::QtNotifyDialog(CNotifyDlg& logic, QWidget* parent)
    : PopupDialog(logic.m_mode == NotifyMode::kUpdate ? kUpdateTemplate : kTemplate, NotifyAccessibleTexts(), parent),
      m_logic(logic) {}

// If the logic names a control the chosen layout lacks, such as the image line in the short one,
// the base logs a warning and leaves the dialog as it is.
void QtNotifyDialog::InitDialog() { m_logic.OnInitDialog(*this); }

}  // namespace norvane::qt
