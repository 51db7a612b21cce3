/*
 * Builds the MAC address dialog from a constant template and leaves its behaviour to the logic
 * object. The base constructor creates the controls first, so the constructor here can look them
 * up by id, shape the address field and connect the check box. InitDialog then hands the dialog to
 * the logic and belongs before the dialog is run. The logic is held by reference and must outlive
 * the dialog.
 */
#include "qt/QtMacChangeDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <array>

#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = PopupControlKind;
constexpr int kCountLabel = 1046;
constexpr bool kHidden = false;

// The picture top-left, the count top-right, the address field across the
// middle with its caption above and the template check box below, the
// answers centred at the bottom.
constexpr std::array kControls = {
    PopupControlSpec{kOkButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Apply"), 47, 90,
                     50, 14},
    PopupControlSpec{kCancelButtonId, K::AnswerButton, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Cancel"),
                     101, 90, 50, 14},
    PopupControlSpec{kCountLabel, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Select Cameras :"),
                     116, 4, 60, 14},
    PopupControlSpec{CMacChangeDlg::IDC_COUNT, K::CountField, "", 178, 4, 17, 14},
    PopupControlSpec{-1, K::CentredLabel,
                     QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Change the MAC Address."), 7, 24, 184, 10},
    PopupControlSpec{CMacChangeDlg::IDC_MAC_EDIT, K::Edit, "", 7, 36, 184, 26},
    PopupControlSpec{CMacChangeDlg::IDC_GROUP_CHECK, K::CheckBox, "", 44, 66, 10, 10},
    PopupControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "  Change MAC address group"),
                     54, 66, 104, 10},
    PopupControlSpec{CMacChangeDlg::IDC_EXT_MAC_CHECK, K::CheckBox, "", 44, 77, 10, 10, kHidden},
    PopupControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "  Ext. MAC Address"), 54, 77,
                     104, 10, kHidden},
};

// In dialog units: the answers span 47 to 151, which leaves 47 on either side of the width of 198.
constexpr PopupTemplate kTemplate{198, 110, DialogPicture::Warning, kControls};

}  // namespace

QtMacChangeDialog::QtMacChangeDialog(CMacChangeDlg& logic, QWidget* parent)
    : PopupDialog(kTemplate, MacChangeAccessibleTexts(), parent), m_logic(logic) {
  // The unchecked casts here rely on the kinds in kControls: changing the kind of either control
  // means changing its cast too.
  auto* field = static_cast<QLineEdit*>(Control(CMacChangeDlg::IDC_MAC_EDIT));
  // Six groups of two hex digits, upper case; an unfilled place shows (and reads) as '0'.
  field->setInputMask(QStringLiteral(">HH:HH:HH:HH:HH:HH;0"));
  field->setAlignment(Qt::AlignCenter);
  QFont large(QStringLiteral("Arial"), 24);
  // Families in order of preference: the later ones are used where the earlier are not installed.
  large.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  field->setFont(large);
  // Connected to clicked, which setChecked does not emit, so the logic can set the box itself
  // without being called back.
  connect(static_cast<QCheckBox*>(Control(CMacChangeDlg::IDC_GROUP_CHECK)), &QCheckBox::clicked, this,
          [this] { m_logic.OnGroupCheckClicked(*this); });
}

void QtMacChangeDialog::InitDialog() { m_logic.OnInitDialog(*this); }

}  // namespace norvane::qt
