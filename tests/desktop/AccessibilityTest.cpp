// The keyboard and a screen reader reach every control: Tab goes through the
// main window's and each dialog's enabled controls once each, in reading
// order, and every control and window tells its name and what it does (as a
// screen reader asks for them, through QAccessible).
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

#include "CameraRecords.h"
#include "DesktopSuites.h"
#include "discovery/CameraColumns.h"
#include "qt/DesktopProgram.h"
#include "qt/IpAddressEdit.h"
#include "qt/QtIpChangeDialog.h"
#include "qt/QtMacChangeDialog.h"
#include "qt/QtNotifyDialog.h"
#include "qt/QtSelectDialog.h"
#include "qt/QtText.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

namespace {

constexpr std::uint8_t kNamedCamera = 0x5F;

// How a control is named in a failure: its id, or what a screen reader calls it.
QString Label(const QWidget* control) {
  if (control == nullptr) return QStringLiteral("(none)");
  return control->objectName().isEmpty() ? control->accessibleName() : control->objectName();
}

QStringList Labels(const std::vector<QWidget*>& controls) {
  QStringList labels;
  for (const QWidget* control : controls) labels << Label(control);
  return labels;
}

// Presses Tab from `first` until the focus comes back to it, and lists the controls it went through.
std::vector<QWidget*> TabWalk(QWidget& window, QWidget* first) {
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return {};
  first->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> reached;
  // A walk that never comes back stops after as many steps as the window has widgets.
  const qsizetype bound = window.findChildren<QWidget*>().size() + 1;
  for (qsizetype step = 0; step < bound; ++step) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || (step > 0 && focus == first)) break;
    reached.push_back(focus);
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  return reached;
}

// What a screen reader gets for `widget`: an empty name or description fails.
void CheckTold(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY2(accessible != nullptr, qPrintable(Label(widget)));
  QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(Label(widget)));
  QVERIFY2(!accessible->text(QAccessible::Description).trimmed().isEmpty(), qPrintable(Label(widget)));
}

std::vector<QWidget*> PartsOf(const PopupDialog& dialog, std::initializer_list<int> addressIds) {
  std::vector<QWidget*> parts;
  for (int id : addressIds) {
    auto* address = qobject_cast<IpAddressEdit*>(dialog.Control(id));
    for (int i = 0; i < IpAddressEdit::kParts; ++i) parts.push_back(address->Part(i));
  }
  return parts;
}

std::vector<QWidget*> ControlsOf(const PopupDialog& dialog, std::initializer_list<int> ids) {
  std::vector<QWidget*> controls;
  for (int id : ids) controls.push_back(dialog.Control(id));
  return controls;
}

std::vector<QWidget*> Joined(std::vector<QWidget*> a, const std::vector<QWidget*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<PopupDialog>()> open;
  // The controls Tab reaches, in order, starting with the first.
  std::function<std::vector<QWidget*>(const PopupDialog&)> expected;
};

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowTabOrderAndNames() {
    struct Case {
      const char* name;
      bool commandsOn;  // after a scan that heard a camera, in admin mode, with the filter shown
      std::vector<int> expected;
    };
    const int kFilter = -1;
    const int kHideGone = -2;  // beside the filter field
    const std::vector<Case> cases = {
        {"at start", false, {IDC_CAMERA_LIST, IDC_BROWSE, IDC_UPDATE_PATH, IDC_START_SCAN, IDC_INTERFACE_CHOICE}},
        {"every command on",
         true,
         {kHideGone, kFilter, IDC_CAMERA_LIST, IDC_BROWSE, IDC_UPDATE, IDC_UPDATE_PATH, IDC_START_SCAN, IDC_IP_CHANGE,
          IDC_REBOOT, IDC_WEB_VIEWER, IDC_FACTORY, IDC_INTERFACE_CHOICE, IDC_DHCP, IDC_DELETE, IDC_AUTO_IP,
          IDC_ALL_CLEAR, IDC_MAC}},
    };
    for (const Case& c : cases) {
      DesktopProgram program;
      MainWindow& window = program.Window();
      if (c.commandsOn) {
        for (int id : kCommandButtonGroup) window.EnableControl(id, true);
        window.Dialog().SetAdminMode(true);
      }
      window.show();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      if (c.commandsOn) QTest::keySequence(&window, QKeySequence::Find);
      std::vector<QWidget*> expected;
      for (int id : c.expected) {
        QWidget* control = id == kFilter ? window.FilterField() : window.Control(id);
        expected.push_back(id == kHideGone ? window.HideGoneOption() : control);
      }
      const std::vector<QWidget*> reached = TabWalk(window, expected.front());
      QCOMPARE(Labels(reached), Labels(expected));
      for (QWidget* control : reached) CheckTold(control);
      // The controls Tab does not stop at are told too: labels, frames, the progress bar.
      CheckTold(&window);
      for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) CheckTold(control);
      if (QTest::currentTestFailed()) return;
    }
  }

  // The column titles are the column table's: a screen reader names each by
  // its title, also while the sort's "+ " or "- " is in front of it, and
  // tells what it shows as the title's tip does.
  void columnTitlesAreNamedAndToldByTheColumnTable() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.Dialog().OnCameraReply(testing::MakeReply(1));
    window.Dialog().OnColumnClick(COL_MAC);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QAbstractItemModel& model = *window.Table()->model();
    QCOMPARE(model.headerData(COL_MAC, Qt::Horizontal).toString(), QStringLiteral("+ MAC Address"));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.Table());
    QVERIFY(table != nullptr);
    QStringList names, descriptions, expectedNames, expectedDescriptions;
    for (int i = 0; i < table->childCount(); ++i) {
      QAccessibleInterface* cell = table->child(i);
      if (cell == nullptr || cell->role() != QAccessible::ColumnHeader) continue;
      names << cell->text(QAccessible::Name);
      descriptions << cell->text(QAccessible::Description);
    }
    for (int column = 0; column < kColumnCount; ++column) {
      expectedNames << ToQString(WindowColumn(column).title);
      expectedDescriptions << ToQString(WindowColumn(column).tooltip);
      QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), expectedDescriptions.back());
    }
    QCOMPARE(names, expectedNames);
    QCOMPARE(descriptions, expectedDescriptions);
  }

  void dialogTabOrderAndNames() {
    CNotifyDlg notify;
    notify.m_nSelectedCount = 2;
    notify.m_mode = NotifyMode::kReboot;
    CNotifyDlg update;
    update.m_nSelectedCount = 12;
    update.m_mode = NotifyMode::kUpdate;
    update.m_imageText = "fw.bin, 8388608 bytes (8.0 MiB)";
    update.m_imageSha256 = std::string(64, 'e');
    CSelectDlg select;
    select.SetParams(2, SelectMode::kDhcp, true);
    CIpChangeDlg ipOne;
    ipOne.m_nSelectedCount = 1;
    ipOne.m_packet = testing::MakeReply(kNamedCamera);
    CIpChangeDlg ipSuggested = ipOne;
    ipSuggested.m_suggestion = CIpChangeDlg::Suggestion{"Free in eth0's subnet: 10.0.0.7", {10, 0, 0, 7}, {}};
    CIpChangeDlg ipSeveral;
    ipSeveral.m_nSelectedCount = 3;
    ipSeveral.m_packet = testing::MakeReply(kNamedCamera);
    CMacChangeDlg mac;
    mac.m_nSelectedCount = 1;
    mac.m_packet = testing::MakeReply(kNamedCamera);

    using L = CIpChangeDlg;
    const std::vector<DialogCase> cases = {
        {"notify", [&] { return std::make_unique<QtNotifyDialog>(notify); },
         [](const PopupDialog& d) {
           return ControlsOf(d, {kOkButtonId, kCancelButtonId});
         }},
        // Before an update: the rollout's choices, row by row, then the answers.
        {"update confirmation", [&] { return std::make_unique<QtNotifyDialog>(update); },
         [](const PopupDialog& d) {
           return ControlsOf(d, {CNotifyDlg::IDC_PARALLEL, CNotifyDlg::IDC_MAX_FAILURES, CNotifyDlg::IDC_CANARY,
                                 kOkButtonId, kCancelButtonId});
         }},
        {"select", [&] { return std::make_unique<QtSelectDialog>(select); },
         // Tab stops at the chosen one of the two exclusive choices; the arrows move between them.
         [](const PopupDialog& d) {
           return ControlsOf(d, {d.IsChecked(CSelectDlg::IDC_ON) ? CSelectDlg::IDC_ON : CSelectDlg::IDC_OFF,
                                 kOkButtonId, kCancelButtonId});
         }},
        {"ip change, one camera", [&] { return std::make_unique<QtIpChangeDialog>(ipOne); },
         [](const PopupDialog& d) {
           return Joined(PartsOf(d, {L::IDC_IP_ADDR, L::IDC_GATEWAY, L::IDC_NET_MASK, L::IDC_DNS1, L::IDC_DNS2}),
                         ControlsOf(d, {kOkButtonId, kCancelButtonId}));
         }},
        // The suggestion row pushes the answers down: its "Use" comes before them.
        {"ip change, address suggested", [&] { return std::make_unique<QtIpChangeDialog>(ipSuggested); },
         [](const PopupDialog& d) {
           return Joined(PartsOf(d, {L::IDC_IP_ADDR, L::IDC_GATEWAY, L::IDC_NET_MASK, L::IDC_DNS1, L::IDC_DNS2}),
                         ControlsOf(d, {L::IDC_USE_SUGGESTION, kOkButtonId, kCancelButtonId}));
         }},
        {"ip change, several cameras", [&] { return std::make_unique<QtIpChangeDialog>(ipSeveral); },
         [](const PopupDialog& d) {
           return Joined(PartsOf(d, {L::IDC_IP_ADDR, L::IDC_GATEWAY}), ControlsOf(d, {kOkButtonId, kCancelButtonId}));
         }},
        {"mac change", [&] { return std::make_unique<QtMacChangeDialog>(mac); },
         [](const PopupDialog& d) {
           return ControlsOf(
               d, {CMacChangeDlg::IDC_MAC_EDIT, CMacChangeDlg::IDC_GROUP_CHECK, kOkButtonId, kCancelButtonId});
         }},
    };
    for (const DialogCase& c : cases) {
      std::unique_ptr<PopupDialog> dialog = c.open();
      if (auto* ip = qobject_cast<QtIpChangeDialog*>(dialog.get())) ip->InitDialog();
      if (auto* m = qobject_cast<QtMacChangeDialog*>(dialog.get())) m->InitDialog();
      if (auto* s = qobject_cast<QtSelectDialog*>(dialog.get())) s->InitDialog();
      if (auto* n = qobject_cast<QtNotifyDialog*>(dialog.get())) n->InitDialog();
      const std::vector<QWidget*> expected = c.expected(*dialog);
      const std::vector<QWidget*> reached = TabWalk(*dialog, expected.front());
      QVERIFY2(Labels(reached) == Labels(expected),
               qPrintable(QStringLiteral("%1: %2").arg(c.name, Labels(reached).join(QStringLiteral(", ")))));
      for (QWidget* control : reached) CheckTold(control);
      // A dialog without a title bar still says what it is, and so does each control in it.
      CheckTold(dialog.get());
      QVERIFY(!dialog->windowTitle().isEmpty());
      for (QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) CheckTold(control);
      if (QTest::currentTestFailed()) return;
    }
  }
};

NORVANE_DESKTOP_SUITE(AccessibilityTest)
#include "AccessibilityTest.moc"
