#include "qt/QtSelectDialog.h"

#include <QRadioButton>
#include <array>

#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = PopupControlKind;
constexpr int kCountLabel = 1041;

static_assert(CSelectDlg::IDC_APPLY == kOkButtonId);

// The picture top-left, the count top-right, the mode with its two choices
// across the middle and, under them, whether the selected cameras differ; the
// answers centred at the bottom.
constexpr std::array kControls = {
    PopupControlSpec{kOkButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Apply"), 25, 50,
                     50, 14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Cancel"), 79,
                     50, 50, 14},
    // Ends where it always did, 2 du short of the count; its text in the dialog font needs 69 du.
    PopupControlSpec{kCountLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Selected Cameras :"), 64,
                     2, 69, 14},
    PopupControlSpec{CSelectDlg::IDC_COUNT, K::CountField, "", 135, 2, 17, 14},
    PopupControlSpec{CSelectDlg::IDC_MODE_LABEL, K::Label,
                     QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Auto IP Mode :"), 20, 23, 56, 12},
    PopupControlSpec{CSelectDlg::IDC_ON, K::RadioButton, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "ON"), 80, 23,
                     26, 12},
    PopupControlSpec{CSelectDlg::IDC_OFF, K::RadioButton, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "OFF"), 110,
                     23, 30, 12},
    PopupControlSpec{CSelectDlg::IDC_MIXED, K::Label,
                     QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Mixed: choose ON or OFF"), 20, 37, 130, 10},
};

constexpr PopupTemplate kTemplate{155, 68, DialogPicture::Information, kControls};

}  // namespace

QtSelectDialog::QtSelectDialog(CSelectDlg& logic, QWidget* parent)
    : PopupDialog(kTemplate, SelectAccessibleTexts(), parent), m_logic(logic) {
  for (int id : {CSelectDlg::IDC_ON, CSelectDlg::IDC_OFF}) {
    connect(static_cast<QRadioButton*>(Control(id)), &QRadioButton::clicked, this,
            [this] { m_logic.OnRadioClicked(*this); });
  }
}

void QtSelectDialog::InitDialog() { m_logic.OnInitDialog(*this); }

}  // namespace norvane::qt
