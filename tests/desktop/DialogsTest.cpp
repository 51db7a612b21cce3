// The small modal dialogs over their core logic, opened and driven as an
// operator would, offscreen.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "CameraRecords.h"
#include "DesktopSuites.h"
#include "qt/IpAddressEdit.h"
#include "qt/QtIpChangeDialog.h"
#include "qt/QtMacChangeDialog.h"
#include "qt/QtModalDialogs.h"
#include "qt/QtNotifyDialog.h"
#include "qt/QtSelectDialog.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

namespace {

// The dialogs that are built over a logic object. The confirm question has no entry, because it is
// a QMessageBox without such an object and has a test of its own near the end.
enum class Kind { Notify, Select, IpChange, MacChange };
// Keep this list in step with Kind: the data functions for the key and answer tests loop over it,
// so a kind left out here gets no rows there and nothing reports it.
constexpr std::array kKinds = {Kind::Notify, Kind::Select, Kind::IpChange, Kind::MacChange};

// Gives the row names of the tests that run over kKinds. The switch has no default, so a compiler
// can warn when an enumerator is added without a name.
const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Notify: return "notify";
    case Kind::Select: return "select";
    case Kind::IpChange: return "ip change";
    case Kind::MacChange: return "mac change";
  }
  return "";
}

constexpr std::uint8_t kCamera = 0x5F;  // camera 10.0.0.95, MAC 00:1A:2B:00:00:5F

// One logic object of each kind, set up as the main window's logic does.
struct DialogLogics {
  // Select is preset to ON, which theLogicCanClearACheckedChoice relies on. The replies leave the
  // new-address fields zero, and FieldsRead needs that to tell an untouched record from one that
  // was written.
  DialogLogics() {
    notify.m_nSelectedCount = 1;
    notify.m_mode = NotifyMode::kReboot;
    select.SetParams(1, SelectMode::kDhcp, true);
    ip.m_nSelectedCount = 1;
    ip.m_packet = testing::MakeReply(kCamera);
    mac.m_nSelectedCount = 1;
    mac.m_packet = testing::MakeReply(kCamera);
  }

  // Whether the logic read the dialog's fields into its record.
  bool FieldsRead(Kind kind) const {
    if (kind == Kind::IpChange) return ip.m_packet.Get(fields::newIpAddr) != Ipv4Octets{};
    if (kind == Kind::MacChange) return mac.m_packet.Get(fields::newMacAddr) != MacBytes{};
    // Notify and Select fill no camera record, so they answer false whichever button ends them.
    return false;
  }

  // The dialogs are built on references to these objects, so a DialogLogics must outlive every
  // dialog opened on it. The tests declare it before the dialog for that reason.
  CNotifyDlg notify;
  CSelectDlg select;
  CIpChangeDlg ip;
  CMacChangeDlg mac;
};

// Builds the concrete dialog and hands it back as its base, so tests can treat the kinds alike.
// InitDialog is called by hand because nothing runs the dialog modally here; without it the
// controls would keep the template's contents.
template <class Dialog, class Logic>
std::unique_ptr<PopupDialog> Filled(Logic& logic) {
  auto dialog = std::make_unique<Dialog>(logic);
  dialog->InitDialog();
  return dialog;
}

// The dialog of `kind`, filled by its logic but not shown.
std::unique_ptr<PopupDialog> Open(Kind kind, DialogLogics& logics) {
  // For tests that look at a dialog or send it events without a modal loop. The caller owns the
  // dialog and keeps `logics` alive as long as it.
  switch (kind) {
    case Kind::Notify: return Filled<QtNotifyDialog>(logics.notify);
    case Kind::Select: return Filled<QtSelectDialog>(logics.select);
    case Kind::IpChange: return Filled<QtIpChangeDialog>(logics.ip);
    case Kind::MacChange: return Filled<QtMacChangeDialog>(logics.mac);
  }
  return nullptr;
}

// The modal counterpart of Open: it goes through QtModalDialogs as the program would and blocks
// until the dialog ends. Call it inside RunAndAct, or nothing will be there to press a button.
DialogAnswer Run(QtModalDialogs& dialogs, Kind kind, DialogLogics& logics) {
  switch (kind) {
    case Kind::Notify: return dialogs.RunNotify(logics.notify);
    case Kind::Select: return dialogs.RunSelect(logics.select);
    case Kind::IpChange: return dialogs.RunIpChange(logics.ip);
    case Kind::MacChange: return dialogs.RunMacChange(logics.mac);
  }
  return DialogAnswer::kCancel;
}

// Searches the application's top-level windows, since QtModalDialogs creates the dialog itself and
// gives the test no pointer to it. The visibility check passes over dialogs that exist but were
// not shown. A QMessageBox does not match, so the confirm test does its own search.
PopupDialog* ShownPopup() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<PopupDialog*>(window);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// What came of a modal run. Check leftOpen first: when it is true, the dialog was ended by force
// and the answer says nothing about what the buttons do.
struct ModalOutcome {
  DialogAnswer answer;
  bool leftOpen;
};

// Calls `run`, which opens a modal dialog, and does `act` on the dialog once
// it is up. A dialog `act` leaves open is ended here, so that the test fails
// rather than hangs.
ModalOutcome RunAndAct(const std::function<DialogAnswer()>& run, const std::function<void(PopupDialog&)>& act) {
  bool leftOpen = false;
  // The timer must be set before run(), which blocks in the dialog's event loop. A zero timeout
  // fires once that loop turns, when the dialog is already up. Capturing the locals by reference
  // works because the callback runs while this function is still waiting in run().
  QTimer::singleShot(0, [&] {
    PopupDialog* dialog = ShownPopup();
    if (dialog == nullptr) return;
    act(*dialog);
    // Recorded before the forced end below, which hides the dialog and would make this false in
    // every case.
    leftOpen = dialog->isVisible();
    if (leftOpen) dialog->done(-1);
  });
  const DialogAnswer answer = run();
  return {answer, leftOpen};
}

QString Text(const PopupDialog& dialog, int id) { return QString::fromStdString(dialog.GetText(id)); }

// Finds labels by their wording, for those the tests know no control id for. The match is exact,
// leading blanks included, and the result is null when nothing matches. The search goes into
// nested widgets too, which is how the dots inside an address field are found.
QLabel* LabelWithText(const QWidget& dialog, const QString& text) {
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

// Presses and releases at the centre of the control, so the control's own enabled state and click
// handling decide what happens, as with a real pointer.
void Click(PopupDialog& dialog, int id) { QTest::mouseClick(dialog.Control(id), Qt::LeftButton); }

// The address rows top to bottom, each with the text of the label level with it.
QList<std::pair<QString, IpAddressEdit*>> AddressRows(const QWidget& dialog) {
  QList<IpAddressEdit*> edits = dialog.findChildren<IpAddressEdit*>();
  // findChildren follows the object tree, not the layout, so the rows are put in screen order
  // here. Tests then index them: 0 is the address, 1 the gateway, 2 the netmask, 3 and 4 the name
  // servers. Hidden rows are included.
  std::sort(edits.begin(), edits.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
  QList<std::pair<QString, IpAddressEdit*>> rows;
  for (IpAddressEdit* edit : edits) {
    QString label;
    for (QLabel* candidate : dialog.findChildren<QLabel*>()) {
      // geometry() is relative to the parent, so this pairs a label with a field only when both
      // lie in the same parent and their vertical centres agree to the pixel. A row with no such
      // label keeps an empty string, which then fails the comparison of captions.
      if (candidate->geometry().center().y() == edit->geometry().center().y()) label = candidate->text();
    }
    rows.append({label, edit});
  }
  return rows;
}

// Types `address` part by part, over whatever each part held.
void TypeAddress(IpAddressEdit& edit, const QString& address) {
  // A trailing dot yields an empty last part: "192.168.0." splits into "192", "168", "0" and "".
  // Fewer than four parts are fine too, since value(i) below gives an empty string past the end,
  // and that part is left blank.
  const QStringList parts = address.split(u'.');
  for (int i = 0; i < IpAddressEdit::kParts; ++i) {
    QLineEdit* part = edit.Part(i);
    // Select and delete first, or the new digits would be added to the old ones. The keys go
    // straight to each part, so the field's habit of moving the focus on after a third digit does
    // not affect where they land.
    part->selectAll();
    QTest::keyClick(part, Qt::Key_Delete);
    QTest::keyClicks(part, parts.value(i));
  }
}

// Copies the six bytes, so the result may outlive a temporary `mac`, and a failed QCOMPARE can
// print both sides.
QByteArray Bytes(const MacBytes& mac) { return QByteArray(reinterpret_cast<const char*>(mac.data()), 6); }

}  // namespace

// Qt Test calls each private slot as a test, runs it once per row of the slot with the same name
// plus "_data", and calls init before each run. No state is kept in the class: every test builds
// its own logic and dialog, so the tests do not depend on their order.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test drops the failOnWarning patterns when a test function ends, so the pattern is set
  // again before each one rather than once for the whole suite.
  void init() {
    // The template lacks a control the logic names.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("has no control")));
  }

  // Notify and MAC change share the warning picture, so the four rows cover three pictures. The
  // test body compares against all three to show that the right one is drawn and no other.
  void eachDialogIsAFramelessPopupWithItsPicture_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<DialogPicture>("picture");
    QTest::newRow("notify: warning") << Kind::Notify << DialogPicture::Warning;
    QTest::newRow("select: information") << Kind::Select << DialogPicture::Information;
    QTest::newRow("ip change: monitor") << Kind::IpChange << DialogPicture::IpMonitor;
    QTest::newRow("mac change: warning") << Kind::MacChange << DialogPicture::Warning;
  }
  void eachDialogIsAFramelessPopupWithItsPicture() {
    QFETCH(Kind, kind);
    QFETCH(DialogPicture, picture);
    DialogLogics logics;
    auto dialog = Open(kind, logics);
    QVERIFY(dialog->windowFlags().testFlags(Qt::Dialog | Qt::FramelessWindowHint));
    QCOMPARE(dialog->font().pointSize(), 9);
    // grab() paints the dialog into a pixmap without showing it, so the pixels checked below do
    // not depend on a window system or on what covers the window.
    const QImage image = dialog->grab().toImage();
    const int w = image.width();
    const int h = image.height();

    // The top-left pixel serves as the reference for the border colour; the middles of the four
    // sides and the opposite corner must match it. The pixel at x = 2 must not, which keeps the
    // border at two pixels or less on the left.
    const QColor border = image.pixelColor(0, 0);
    for (QPoint p :
         {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(w - 1, h - 1)}) {
      QCOMPARE(image.pixelColor(p), border);
    }
    QVERIFY(image.pixelColor(2, h / 2) != border);

    // The picture fills exactly 31 x 28 px from (10, 10).
    const QColor ground = DialogPictureGround();
    // With 31 x 28 px from (10, 10), the last column is 10 + 31 - 1 = 40 and the last row 10 + 28
    // - 1 = 37. The points (9, 9) and (41, 38) lie one step outside the opposite corners, so a
    // picture that is shifted or scaled fails here.
    QCOMPARE(image.pixelColor(10, 10), ground);
    QCOMPARE(image.pixelColor(40, 37), ground);
    QVERIFY(image.pixelColor(9, 9) != ground);
    QVERIFY(image.pixelColor(41, 38) != ground);
    // Counts the pixels in the picture's area that have exactly the accent colour of `which`. Each
    // comparison adds 0 or 1, and blended pixels at the edges of a shape do not count.
    auto accentPixels = [&](DialogPicture which) {
      int n = 0;
      for (int y = 10; y < 38; ++y) {
        for (int x = 10; x < 41; ++x) n += image.pixelColor(x, y) == DialogPictureAccent(which);
      }
      return n;
    };
    // The expected picture must show more than 20 pixels of its accent and the other two must not,
    // so a wrong picture fails twice: once for the missing accent and once for the foreign one.
    // The number in the message is the picture that failed.
    for (DialogPicture which : {DialogPicture::Warning, DialogPicture::Information, DialogPicture::IpMonitor}) {
      QVERIFY2((accentPixels(which) > 20) == (which == picture), qPrintable(QString::number(int(which))));
    }
  }

  void returnEnterAndEscapeLeaveEachDialogOpen_data() {
    QTest::addColumn<Kind>("kind");
    for (Kind kind : kKinds) QTest::newRow(Name(kind)) << kind;
  }
  // QDialog by default presses a button on Return or Enter and rejects on Escape. Here a dialog
  // must end only through its buttons or its close, so each key is sent to the dialog itself and
  // to every control that can hold the focus.
  void returnEnterAndEscapeLeaveEachDialogOpen() {
    QFETCH(Kind, kind);
    DialogLogics logics;
    auto dialog = Open(kind, logics);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    QList<QWidget*> targets = {dialog.get()};
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
      // Only controls reachable with Tab matter, since a user's key goes to the control with the
      // focus. Hidden and disabled ones cannot have it.
      if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) targets << child;
    }
    // Guards the loop below: if the buttons were missing from the list, the test could pass
    // without trying the controls most likely to react to these keys.
    QVERIFY(targets.contains(dialog->Control(kOkButtonId)) && targets.contains(dialog->Control(kCancelButtonId)));
    for (QWidget* target : targets) {
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(target, key);
        // Both conditions are needed: the dialog must still be on screen, and it must not have
        // sent finished. The message names the key and the control, because one dialog goes
        // through many combinations.
        QVERIFY2(dialog->isVisible() && finished.isEmpty(),
                 qPrintable(QStringLiteral("key %1 on %2 %3")
                                .arg(key)
                                .arg(target->metaObject()->className(), target->objectName())));
      }
    }
  }

  void answersComeFromTheButtonsAndTheClose_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("control");  // 0: the window is closed
    QTest::addColumn<int>("answer");
    for (Kind kind : kKinds) {
      QTest::addRow("%s: first button", Name(kind)) << kind << kOkButtonId << kOkButtonId;
      QTest::addRow("%s: second button", Name(kind)) << kind << kCancelButtonId << kCancelButtonId;
      // Closing the window must give the same result as the second button, so a caller cannot
      // mistake a closed dialog for consent.
      QTest::addRow("%s: closed", Name(kind)) << kind << 0 << kCancelButtonId;
    }
  }
  void answersComeFromTheButtonsAndTheClose() {
    QFETCH(Kind, kind);
    QFETCH(int, control);
    QFETCH(int, answer);
    QWidget owner;
    QtModalDialogs dialogs(&owner);
    DialogLogics logics;
    // Parent and result are taken while the dialog is up, because QtModalDialogs owns it and the
    // test has no pointer to it once Run returns.
    QWidget* parent = nullptr;
    int result = 0;
    const ModalOutcome outcome = RunAndAct([&] { return Run(dialogs, kind, logics); },
                                           [&](PopupDialog& dialog) {
                                             parent = dialog.parentWidget();
                                             if (control == 0) {
                                               dialog.close();
                                             } else {
                                               Click(dialog, control);
                                             }
                                             // A click or close sets the result at once, before
                                             // the modal loop has returned, so it can be read
                                             // here. It holds the button's control id, while
                                             // outcome.answer holds what QtModalDialogs makes of
                                             // it.
                                             result = dialog.result();
                                           });
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(result, answer);
    QCOMPARE(outcome.answer, answer == kOkButtonId ? DialogAnswer::kOk : DialogAnswer::kCancel);
    QCOMPARE(parent, &owner);
    // Of the twelve rows, just two expect the record to be written: the first button of the IP and
    // of the MAC dialog. Cancelling or closing must leave the new address zero.
    const bool readsFields = kind == Kind::IpChange || kind == Kind::MacChange;
    QCOMPARE(logics.FieldsRead(kind), readsFields && answer == kOkButtonId);
  }

  void notifyAsksItsQuestionWithTheCount_data() {
    // The mode travels as an int so that a row can use a value the logic has no question for, such
    // as 7 below.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("countText");
    QTest::newRow("update") << static_cast<int>(NotifyMode::kUpdate) << 3 << "Do you want to run update?"
                            << "3";
    QTest::newRow("cancel update") << static_cast<int>(NotifyMode::kCancelUpdate) << 1
                                   << "Do you want to cancel update?"
                                   << "1";
    QTest::newRow("reboot") << static_cast<int>(NotifyMode::kReboot) << 12 << "Do you want to reboot?"
                            << "12";
    QTest::newRow("factory") << static_cast<int>(NotifyMode::kFactory) << 1 << "Do you want to factory set ?"
                             << "1";
    QTest::newRow("other mode keeps the template's question") << 7 << 1 << "Do you want cancel Updates?"
                                                              << "1";
    // The count is shown as it is, without clamping: -2 appears as "-2".
    QTest::newRow("negative count") << static_cast<int>(NotifyMode::kUpdate) << -2 << "Do you want to run update?"
                                    << "-2";
  }
  void notifyAsksItsQuestionWithTheCount() {
    QFETCH(int, mode);
    QFETCH(int, count);
    QFETCH(QString, question);
    QFETCH(QString, countText);
    CNotifyDlg logic;
    logic.m_mode = static_cast<NotifyMode>(mode);
    logic.m_nSelectedCount = count;
    QtNotifyDialog dialog(logic);
    dialog.InitDialog();
    QCOMPARE(Text(dialog, CNotifyDlg::IDC_QUESTION), question);
    QCOMPARE(Text(dialog, CNotifyDlg::IDC_COUNT), countText);
    QCOMPARE(Text(dialog, kOkButtonId), QStringLiteral("Yes"));
    QCOMPARE(Text(dialog, kCancelButtonId), QStringLiteral("No"));
    QCOMPARE(Text(dialog, 1038), QStringLiteral("Selected Cameras :"));
    auto* countField = qobject_cast<QLineEdit*>(dialog.Control(CNotifyDlg::IDC_COUNT));
    // The count is for reading only. It sits in a line edit for its looks, and disabling it also
    // keeps it out of the Tab order.
    QVERIFY(!countField->isEnabled());
    QCOMPARE(countField->alignment(), Qt::AlignCenter);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // focusWidget() tells which child would get the keys, whether or not the window is active.
    // "Yes" starts with the focus, yet Return does not press it, as the key test above shows.
    QCOMPARE(dialog.focusWidget(), dialog.Control(kOkButtonId));
  }

  void selectShowsTheModeAndPresetsTheChoice_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<QString>("modeLabel");
    QTest::addColumn<bool>("on");
    // DHCP and auto IP each get one preset, ON and OFF, so both captions and both presets are
    // covered in two rows. Mode 5 matches neither and must leave the caption alone.
    QTest::newRow("DHCP, on") << static_cast<int>(SelectMode::kDhcp) << true << "DHCP Mode :" << true;
    QTest::newRow("auto IP, off") << static_cast<int>(SelectMode::kAutoIp) << false << "Auto IP Mode :" << false;
    QTest::newRow("other mode keeps the template's label") << 5 << false << "Auto IP Mode :" << false;
  }
  void selectShowsTheModeAndPresetsTheChoice() {
    QFETCH(int, mode);
    QFETCH(bool, choice);
    QFETCH(QString, modeLabel);
    QFETCH(bool, on);
    CSelectDlg logic;
    QVERIFY(logic.SetParams(4, static_cast<SelectMode>(mode), choice));
    QtSelectDialog dialog(logic);
    dialog.InitDialog();
    QCOMPARE(Text(dialog, CSelectDlg::IDC_MODE_LABEL), modeLabel);
    QCOMPARE(Text(dialog, CSelectDlg::IDC_COUNT), QStringLiteral("4"));
    QCOMPARE(Text(dialog, 1041), QStringLiteral("Selected Cameras :"));
    QCOMPARE(Text(dialog, CSelectDlg::IDC_ON), QStringLiteral("ON"));
    QCOMPARE(Text(dialog, CSelectDlg::IDC_OFF), QStringLiteral("OFF"));
    QCOMPARE(Text(dialog, kOkButtonId), QStringLiteral("Apply"));
    QCOMPARE(Text(dialog, kCancelButtonId), QStringLiteral("Cancel"));
    QVERIFY(!dialog.Control(CSelectDlg::IDC_COUNT)->isEnabled());
    QCOMPARE(dialog.IsChecked(CSelectDlg::IDC_ON), on);
    QCOMPARE(dialog.IsChecked(CSelectDlg::IDC_OFF), !on);
    // isHidden() is used because this dialog is never shown: isVisible() would be false for every
    // control and prove nothing. The mixed note stays hidden since the cameras agree on a choice.
    QVERIFY(dialog.Control(CSelectDlg::IDC_MIXED)->isHidden());
    QVERIFY(dialog.Control(kOkButtonId)->isEnabled());
  }

  void selectAnswersTheClickedChoice_data() {
    QTest::addColumn<bool>("preset");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("choice");
    QTest::newRow("on, OFF clicked") << true << CSelectDlg::IDC_OFF << false;
    QTest::newRow("off, ON clicked") << false << CSelectDlg::IDC_ON << true;
  }
  // Each row clicks the choice opposite to the preset, so the result can only come from the click
  // and not from the value the logic began with.
  void selectAnswersTheClickedChoice() {
    QFETCH(bool, preset);
    QFETCH(int, clicked);
    QFETCH(bool, choice);
    CSelectDlg logic;
    logic.SetParams(2, SelectMode::kAutoIp, preset);
    QtModalDialogs dialogs(nullptr);
    int checkedChoices = 0;
    const ModalOutcome outcome = RunAndAct([&] { return dialogs.RunSelect(logic); },
                                           [&](PopupDialog& dialog) {
                                             Click(dialog, clicked);
                                             // Adds the two check states as 0 or 1. A sum of 1
                                             // after the click means that choosing one side
                                             // released the other; 2 would mean both stayed on.
                                             checkedChoices = dialog.IsChecked(CSelectDlg::IDC_ON) +
                                                              dialog.IsChecked(CSelectDlg::IDC_OFF);
                                             Click(dialog, kOkButtonId);
                                           });
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(outcome.answer, DialogAnswer::kOk);
    QCOMPARE(checkedChoices, 1);
    QCOMPARE(logic.m_on, choice);
  }

  // std::nullopt tells the logic that the selected cameras do not share one setting. Nothing is
  // preset then, and Apply stays off until the operator picks a side, so no camera gets a setting
  // nobody chose.
  void selectForCamerasThatDifferSaysMixedAndAppliesOnlyAChoice() {
    CSelectDlg logic;
    QVERIFY(logic.SetParams(3, SelectMode::kDhcp, std::nullopt));
    QtModalDialogs dialogs(nullptr);
    bool noneChecked = false, mixedShown = false, applyOffAtFirst = false, applyOnAfterChoice = false;
    const ModalOutcome outcome = RunAndAct([&] { return dialogs.RunSelect(logic); },
                                           [&](PopupDialog& dialog) {
                                             noneChecked = !dialog.IsChecked(CSelectDlg::IDC_ON) &&
                                                           !dialog.IsChecked(CSelectDlg::IDC_OFF);
                                             mixedShown = dialog.Control(CSelectDlg::IDC_MIXED)->isVisible() &&
                                                          Text(dialog, CSelectDlg::IDC_MIXED).startsWith("Mixed");
                                             // The order of these steps matters. The button's
                                             // state is read before any click, then pressed while
                                             // off, then read again after a choice. If the first
                                             // press were accepted, the dialog would end with no
                                             // choice made and HasChoice() below would fail.
                                             applyOffAtFirst = !dialog.Control(kOkButtonId)->isEnabled();
                                             Click(dialog, kOkButtonId);  // refused: nothing chosen
                                             Click(dialog, CSelectDlg::IDC_ON);
                                             applyOnAfterChoice = dialog.Control(kOkButtonId)->isEnabled();
                                             Click(dialog, kOkButtonId);
                                           });
    QVERIFY(noneChecked);
    QVERIFY(mixedShown);
    QVERIFY(applyOffAtFirst);
    QVERIFY(applyOnAfterChoice);
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(outcome.answer, DialogAnswer::kOk);
    QVERIFY(logic.HasChoice());
    QVERIFY(logic.m_on);
  }

  // Qt does not let the checked button of an exclusive group be unchecked by itself, so clearing
  // ON while OFF stays off too is a case SetChecked must handle specially. The mixed state depends
  // on it, as neither side may be on there.
  void theLogicCanClearACheckedChoice() {
    DialogLogics logics;  // preset: ON
    QtSelectDialog dialog(logics.select);
    dialog.InitDialog();
    QVERIFY(dialog.IsChecked(CSelectDlg::IDC_ON));
    dialog.SetChecked(CSelectDlg::IDC_ON, false);
    QVERIFY(!dialog.IsChecked(CSelectDlg::IDC_ON));
    // The two choices still exclude each other.
    Click(dialog, CSelectDlg::IDC_OFF);
    // OFF was turned on just before, so that there is something for this click to release. If
    // clearing had left the two independent, OFF would still be checked afterwards.
    Click(dialog, CSelectDlg::IDC_ON);
    QVERIFY(!dialog.IsChecked(CSelectDlg::IDC_OFF));
  }

  // The count decides the form. One camera gets the full dialog with a single mode; several get a
  // short one with just the address and gateway rows and a choice of modes.
  void ipDialogShowsTheCameraAndTakesItsForm_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QStringList>("modes");
    QTest::newRow("one camera: all five rows") << 1 << false << QStringList{"Set Just One Ip"};
    QTest::newRow("three cameras: compact") << 3 << true << QStringList{"Continuous", "Static"};
  }
  void ipDialogShowsTheCameraAndTakesItsForm() {
    QFETCH(int, count);
    QFETCH(bool, compact);
    QFETCH(QStringList, modes);
    CIpChangeDlg logic;
    logic.m_nSelectedCount = count;
    logic.m_packet = testing::MakeReply(kCamera);
    QtIpChangeDialog dialog(logic);
    dialog.move(120, 80);
    // Taken before InitDialog, which is where the compact form shrinks the window. The move to
    // (120, 80) beforehand makes it visible if the shrinking also shifted the window's corner.
    const QRect full = dialog.geometry();
    dialog.InitDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(Text(dialog, 1026), QString::number(count));
    QVERIFY(!dialog.Control(1026)->isEnabled());
    QCOMPARE(Text(dialog, 1027), QStringLiteral("Select Cameras :"));
    QCOMPARE(Text(dialog, 1029), QStringLiteral("IP Setup"));
    // Values and captions are in screen order, the order AddressRows returns. The caption spelled
    // "Gatway :" is what the dialog really shows, so the two must be changed together.
    const QStringList shown = {"10.0.0.95", "10.0.0.254", "255.255.255.0", "10.0.0.53", "0.0.0.0"};
    const QStringList labels = {"IP Addr :", "Gatway :", "Netmask :", "DDNS 1 :", "DDNS 2 :"};
    const auto rows = AddressRows(dialog);
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
      QCOMPARE(rows[i].first, labels[i]);
      QCOMPARE(rows[i].second->Text(), shown[i]);
      // The first two rows show in both forms; the other three only for a single camera. The
      // hidden rows still hold the camera's values, which is why the text is checked for all five.
      QCOMPARE(rows[i].second->isVisible(), i < 2 || !compact);
      QCOMPARE(LabelWithText(dialog, labels[i])->isVisible(), i < 2 || !compact);
    }
    auto* modeList = qobject_cast<QComboBox*>(dialog.Control(CIpChangeDlg::IDC_MODE_LIST));
    // The mode list is hidden in both forms but is still filled, and its first entry still sets
    // the logic's mode: "Continuous" gives m_continuous true, "Set Just One Ip" gives false.
    QVERIFY(modeList->isHidden());
    QStringList entries;
    for (int i = 0; i < modeList->count(); ++i) entries << modeList->itemText(i);
    QCOMPARE(entries, modes);
    QCOMPARE(modeList->currentIndex(), 0);
    QCOMPARE(modeList->isEnabled(), compact);
    QCOMPARE(logic.m_continuous, compact);

    if (!compact) {
      QCOMPARE(dialog.geometry(), full);
      return;
    }
    // The compact form keeps the corner and the width and takes a height of 175.
    QCOMPARE(dialog.geometry(), QRect(full.topLeft(), QSize(full.width(), 175)));
    const QRect apply = dialog.Control(kOkButtonId)->geometry();
    const QRect cancel = dialog.Control(kCancelButtonId)->geometry();
    // The buttons stand either side of the middle with 4 px between them: Apply ends 2 px before
    // the centre and Cancel starts 2 px after it. Both end 10 px above the lower edge, at 175 - 10
    // = 165.
    const int centre = full.width() / 2;
    QCOMPARE(apply.x() + apply.width(), centre - 2);
    QCOMPARE(cancel.x(), centre + 2);
    QCOMPARE(apply.y() + apply.height(), 175 - 10);
    QCOMPARE(cancel.y() + cancel.height(), 175 - 10);
    QVERIFY(dialog.Control(1029)->geometry().bottom() < apply.top());
  }

  // Every row gets a different address, so two fields written the wrong way round would show up.
  // One camera is selected because only then are all five rows on screen.
  void ipDialogWritesEachRowIntoItsField() {
    CIpChangeDlg logic;
    logic.m_nSelectedCount = 1;
    logic.m_packet = testing::MakeReply(kCamera);
    QtModalDialogs dialogs(nullptr);
    // Top to bottom; the address's last part left blank.
    const QStringList typed = {"192.168.0.", "10.2.2.2", "255.3.3.3", "10.4.4.4", "10.5.5.5"};
    const ModalOutcome outcome = RunAndAct([&] { return dialogs.RunIpChange(logic); },
                                           [&](PopupDialog& dialog) {
                                             const auto rows = AddressRows(dialog);
                                             for (int i = 0; i < rows.size(); ++i)
                                               TypeAddress(*rows[i].second, typed[i]);
                                             Click(dialog, kOkButtonId);
                                           });
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(outcome.answer, DialogAnswer::kOk);
    const CameraPacket& record = logic.m_packet;
    // A part left blank is read as 0, so "192.168.0." becomes 192.168.0.0. The extra parentheses
    // keep the macro from splitting the braced octets at their commas.
    QCOMPARE(record.Get(fields::newIpAddr), (Ipv4Octets{192, 168, 0, 0}));
    QCOMPARE(record.Get(fields::gateway), (Ipv4Octets{10, 2, 2, 2}));
    QCOMPARE(record.Get(fields::netMask), (Ipv4Octets{255, 3, 3, 3}));
    QCOMPARE(record.Get(fields::dns1), (Ipv4Octets{10, 4, 4, 4}));
    QCOMPARE(record.Get(fields::dns2), (Ipv4Octets{10, 5, 5, 5}));
  }

  void addressTypingMovesThroughTheParts_data() {
    QTest::addColumn<QString>("before");     // the field's text, its first part selected
    QTest::addColumn<QString>("clipboard");  // what Ctrl+V pastes
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    auto typed = [](const QString& text) {
      QTestEventList keys;
      keys.addKeyClicks(text);
      return keys;
    };
    QTestEventList paste;
    paste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    // Three digits complete a part: "192" and "168" each move the focus on by themselves, and "0"
    // lands in the third part. No dot is typed at all, and the fourth part stays blank.
    QTest::newRow("a third digit moves on") << ""
                                            << "" << typed("1921680") << "192.168.0.";
    QTest::newRow("a dot right after is dropped") << ""
                                                  << "" << typed("192.168.0.1") << "192.168.0.1";
    QTest::newRow("a whole address over the camera's") << "127.10.0.1"
                                                       << "" << typed("127.10.0.20") << "127.10.0.20";
    // After "192" the focus is already in the second part, which still holds the old "2". The dot
    // that follows must be dropped although that part is not empty; if it counted, "168" would end
    // up in the third part.
    QTest::newRow("a dot after a third digit, the next part filled")
        << "1.2.3.4"
        << "" << typed("192.168.100.200") << "192.168.100.200";
    QTest::newRow("parts not reached stay blank") << ""
                                                  << "" << typed("10.1") << "10.1..";
    // The first dot moves from "1" to the empty second part. The second dot is dropped there, so
    // "2" goes into the second part and not the third.
    QTest::newRow("a dot in an empty part is dropped") << ""
                                                       << "" << typed("1..2") << "1.2..";
    // The digit that would take the part past 255 is refused on its own: "25" stays and the "6" is
    // lost, without moving to the next part.
    QTest::newRow("above 255 refused") << ""
                                       << "" << typed("256") << "25...";
    QTest::newRow("only digits") << ""
                                 << "" << typed("1a-+2") << "12...";
    // The first Backspace removes the "2". The second finds an empty part and only steps back to
    // the end of the first, keeping its "1", so the "3" makes it "13".
    QTestEventList back = typed("1.2");
    back.addKeyClick(Qt::Key_Backspace);
    back.addKeyClick(Qt::Key_Backspace);
    back.addKeyClicks("3");
    QTest::newRow("backspace crosses back over the dot") << ""
                                                         << "" << back << "13...";
    QTest::newRow("a pasted address fills the four parts") << ""
                                                           << "127.10.0.20" << paste << "127.10.0.20";
    QTest::newRow("pasted over the camera's address") << "10.0.0.1"
                                                      << "192.168.1.64" << paste << "192.168.1.64";
    QTest::newRow("pasted with blanks around") << ""
                                               << " 10.0.0.5\n"
                                               << paste << "10.0.0.5";
    // Pasting an address is all or nothing: one part out of range leaves every part as it was, and
    // the valid "10.0.0" is not taken either. The same goes for the wrong number of parts below.
    QTest::newRow("a pasted part over 255 is refused") << ""
                                                       << "10.0.0.256" << paste << "...";
    QTest::newRow("a pasted address of three parts is refused") << ""
                                                                << "10.0.5" << paste << "...";
    QTest::newRow("a pasted number is a part") << ""
                                               << "42" << paste << "42...";
  }
  void addressTypingMovesThroughTheParts() {
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    QWidget window;
    auto* edit = new IpAddressEdit(&window);
    edit->SetText(before);
    window.show();
    // Waits for the window to be active, not merely exposed as elsewhere, since the focus widget
    // checked below exists only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit->Part(0));
    // Selecting the first part makes the first key replace its old digits, as when an operator
    // tabs into the field. The clipboard is set in every row, even to an empty text, so one row's
    // address does not carry over to the next.
    edit->Part(0)->selectAll();
    QGuiApplication::clipboard()->setText(clipboard);
    keys.simulate(nullptr);  // each key to the part holding the focus
    QCOMPARE(edit->Text(), text);
  }

  void macDialogStartsFromTheCamerasAddress_data() {
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the camera's own") << QByteArray::fromHex("001A2B00005F") << "00:1A:2B:00:00:5F";
    // All zero and all FF are not usable camera addresses, so the dialog offers a template in
    // their place instead of showing them.
    QTest::newRow("all zero: the second template") << QByteArray::fromHex("000000000000") << "1E:94:B7:DF:FF:FF";
    QTest::newRow("all FF: the second template") << QByteArray::fromHex("FFFFFFFFFFFF") << "1E:94:B7:DF:FF:FF";
  }
  void macDialogStartsFromTheCamerasAddress() {
    QFETCH(QByteArray, mac);
    QFETCH(QString, shown);
    CMacChangeDlg logic;
    logic.m_nSelectedCount = 2;
    MacBytes bytes{};
    // Each row must give no more than six bytes, the size of MacBytes. The copy goes into the
    // field for the present address; the new address is written only when the dialog is accepted.
    std::copy(mac.begin(), mac.end(), bytes.begin());
    logic.m_packet.Set(fields::macAddr, bytes);
    QtMacChangeDialog dialog(logic);
    dialog.InitDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(Text(dialog, CMacChangeDlg::IDC_MAC_EDIT), shown);
    QCOMPARE(Text(dialog, CMacChangeDlg::IDC_COUNT), QStringLiteral("2"));
    QVERIFY(!dialog.Control(CMacChangeDlg::IDC_COUNT)->isEnabled());
    QCOMPARE(Text(dialog, 1046), QStringLiteral("Select Cameras :"));
    QVERIFY(LabelWithText(dialog, "Change the MAC Address.")->isVisible());
    auto* field = qobject_cast<QLineEdit*>(dialog.Control(CMacChangeDlg::IDC_MAC_EDIT));
    QCOMPARE(field->font().pointSize(), 24);
    QCOMPARE(field->alignment(), Qt::AlignCenter);
    QVERIFY(!dialog.IsChecked(CMacChangeDlg::IDC_GROUP_CHECK));
    // The check box has no text of its own. Its caption is a separate label, which is why it is
    // looked up by wording, with the two leading blanks it has in the dialog.
    QCOMPARE(Text(dialog, CMacChangeDlg::IDC_GROUP_CHECK), QString());
    QVERIFY(LabelWithText(dialog, "  Change MAC address group")->isVisible());
    QVERIFY(dialog.Control(CMacChangeDlg::IDC_EXT_MAC_CHECK)->isHidden());
    QVERIFY(LabelWithText(dialog, "  Ext. MAC Address")->isHidden());
  }

  // Checking the box puts in one template and unchecking it the other. The first click replaces
  // the camera's own address, and unchecking does not bring that address back: the second click
  // gives 0A:5C:E3:0A:0F:FF.
  void macGroupCheckSwapsTheTemplates() {
    DialogLogics logics;
    QtMacChangeDialog dialog(logics.mac);
    dialog.InitDialog();
    for (const char* expected : {"1E:94:B7:DF:FF:FF", "0A:5C:E3:0A:0F:FF", "1E:94:B7:DF:FF:FF"}) {
      Click(dialog, CMacChangeDlg::IDC_GROUP_CHECK);
      QCOMPARE(Text(dialog, CMacChangeDlg::IDC_MAC_EDIT), QString::fromLatin1(expected));
    }
  }

  void macTypedTextBecomesTheNewAddress_data() {
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("mac");
    // Home first, so that the twelve digits replace the address from its start. The colons are not
    // typed; the field keeps them in place and turns the letters into capitals.
    QTestEventList lower;
    lower.addKeyClick(Qt::Key_Home);
    lower.addKeyClicks("a1b2c3d4e5f6");
    QTest::newRow("lower-case hex") << lower << "A1:B2:C3:D4:E5:F6" << QByteArray::fromHex("A1B2C3D4E5F6");
    // The field starts as 00:1A:2B:00:00:5F. Erasing its last two digits makes them zeros, so the
    // 5F reads back as 00 and the address still has six whole bytes.
    QTestEventList erased;
    erased.addKeyClick(Qt::Key_End);
    erased.addKeyClick(Qt::Key_Backspace);
    erased.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("last two digits erased") << erased << "00:1A:2B:00:00:00" << QByteArray::fromHex("001A2B000000");
  }
  void macTypedTextBecomesTheNewAddress() {
    QFETCH(QTestEventList, keys);
    QFETCH(QString, shown);
    QFETCH(QByteArray, mac);
    DialogLogics logics;
    QtModalDialogs dialogs(nullptr);
    QString read;
    const ModalOutcome outcome = RunAndAct([&] { return dialogs.RunMacChange(logics.mac); },
                                           [&](PopupDialog& dialog) {
                                             // Type, read, then press the button: the text must be
                                             // read while the dialog is still there. What is shown
                                             // and what reaches the record are compared separately
                                             // below.
                                             keys.simulate(dialog.Control(CMacChangeDlg::IDC_MAC_EDIT));
                                             read = Text(dialog, CMacChangeDlg::IDC_MAC_EDIT);
                                             Click(dialog, kOkButtonId);
                                           });
    QVERIFY(!outcome.leftOpen);
    QCOMPARE(outcome.answer, DialogAnswer::kOk);
    QCOMPARE(read, shown);
    QCOMPARE(Bytes(logics.mac.m_packet.Get(fields::newMacAddr)), mac);
  }

  void draggingMovesOrResizes_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("fromMiddle");
    // Measured back from the point (width, height), which lies just past the last pixel. So (1, 1)
    // is the corner pixel and (10, 10) the first pixel of the 10 x 10 resize square. At (11, 5)
    // and (5, 11) the press falls one pixel outside it, and the window must move instead.
    QTest::addColumn<QPoint>("fromBottomRight");  // when not from the middle
    QTest::addColumn<bool>("resizes");
    QTest::newRow("notify, middle (on the question)") << Kind::Notify << true << QPoint() << false;
    QTest::newRow("select, middle") << Kind::Select << true << QPoint() << false;
    QTest::newRow("corner pixel") << Kind::Notify << false << QPoint(1, 1) << true;
    QTest::newRow("square's top-left pixel") << Kind::MacChange << false << QPoint(10, 10) << true;
    QTest::newRow("left of the square") << Kind::Notify << false << QPoint(11, 5) << false;
    QTest::newRow("above the square") << Kind::IpChange << false << QPoint(5, 11) << false;
  }
  void draggingMovesOrResizes() {
    QFETCH(Kind, kind);
    QFETCH(bool, fromMiddle);
    QFETCH(QPoint, fromBottomRight);
    QFETCH(bool, resizes);
    DialogLogics logics;
    auto dialog = Open(kind, logics);
    dialog->move(100, 100);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QRect before = dialog->geometry();
    const QPoint press = fromMiddle ? dialog->rect().center()
                                    : QPoint(dialog->width(), dialog->height()) - fromBottomRight;
    // Delivered as the window system would: to the control under the pointer, if any.
    QWidget* target = dialog->childAt(press) != nullptr ? dialog->childAt(press) : dialog.get();
    // The mouse functions take positions in the target's own coordinates, so the point in the
    // dialog is converted. For the dialog itself this changes nothing.
    const QPoint local = target->mapFrom(dialog.get(), press);
    // The two distances differ, so a mix-up of width and height or of x and y cannot go unnoticed.
    const QPoint delta(30, 20);

    // A move without a button comes first, because the cursor has to announce the resize square
    // before anything is pressed.
    QTest::mouseMove(target, local);
    QCOMPARE(dialog->cursor().shape() == Qt::SizeAllCursor, resizes);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseMove(target, local + delta);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + delta);
    if (resizes) {
      // Resizing keeps the top-left corner and adds 30 x 20 to the size. Moving, below, keeps the
      // size and shifts the window by the same amount.
      QCOMPARE(dialog->geometry(), QRect(before.topLeft(), before.size() + QSize(delta.x(), delta.y())));
    } else {
      QCOMPARE(dialog->geometry(), before.translated(delta));
    }
  }

  void confirmIsAWarningWhoseDefaultIsNo_data() {
    QTest::addColumn<int>("press");  // a button, or 0 for the Return key
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(DialogAnswer::kOk);
    QTest::newRow("No") << int(QMessageBox::No) << int(DialogAnswer::kCancel);
    QTest::newRow("Return takes the default, No") << 0 << int(DialogAnswer::kCancel);
  }
  void confirmIsAWarningWhoseDefaultIsNo() {
    QFETCH(int, press);
    QFETCH(int, answer);
    QtModalDialogs dialogs(nullptr);
    QString shownText, shownTitle;
    bool warning = false, noIsDefault = false;
    // RunAndAct looks for a PopupDialog and would not find a message box, so its pattern is
    // repeated here: the timer is set first, RunConfirm then blocks, and the callback acts inside
    // the box's event loop.
    QTimer::singleShot(0, [&] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible()) continue;
        shownTitle = box->windowTitle();
        shownText = box->text();
        warning = box->icon() == QMessageBox::Warning;
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        if (press != 0) {
          box->button(static_cast<QMessageBox::StandardButton>(press))->click();
        } else {
          // The key goes to the box and not to a button, so it is the default button that answers.
          // That must be No, so a hasty Return sends nothing.
          QTest::keyClick(box, Qt::Key_Return);
        }
        if (box->isVisible()) box->done(-1);  // never hang
      }
    });
    const DialogAnswer got = dialogs.RunConfirm("Cameras share a MAC address", "Send it to all of these cameras?");
    QCOMPARE(int(got), answer);
    QCOMPARE(shownTitle, QStringLiteral("Cameras share a MAC address"));
    QCOMPARE(shownText, QStringLiteral("Send it to all of these cameras?"));
    QVERIFY(warning);
    QVERIFY(noIsDefault);
  }

  void ipDialogOffersASuggestedAddressOnlyWhenGivenAndUsesItOnClick() {
    CIpChangeDlg plain;
    plain.m_nSelectedCount = 1;
    plain.m_packet = testing::MakeReply(kCamera);
    QtIpChangeDialog without(plain);
    // The size as built, before InitDialog has run. Without a suggestion it must stay exactly
    // this, and further down it is the measure for the taller dialog.
    const QSize classicSize = without.size();
    without.InitDialog();
    QCOMPARE(without.size(), classicSize);
    QVERIFY(without.Control(CIpChangeDlg::IDC_SUGGESTION)->isHidden());
    QVERIFY(without.Control(CIpChangeDlg::IDC_USE_SUGGESTION)->isHidden());

    CIpChangeDlg logic = plain;
    logic.m_suggestion = CIpChangeDlg::Suggestion{"Free in eth0's subnet: 10.0.0.7", {10, 0, 0, 7}, {255, 255, 0, 0}};
    QtIpChangeDialog dialog(logic);
    dialog.InitDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* line = qobject_cast<QLabel*>(dialog.Control(CIpChangeDlg::IDC_SUGGESTION));
    auto* use = qobject_cast<QPushButton*>(dialog.Control(CIpChangeDlg::IDC_USE_SUGGESTION));
    QVERIFY(line->isVisible() && use->isVisible());
    QCOMPARE(line->text(), QStringLiteral("Free in eth0's subnet: 10.0.0.7"));
    QCOMPARE(use->text(), QStringLiteral("Use"));
    QVERIFY(dialog.height() > classicSize.height());
    // Under the address rows and their frame, above the answers.
    QVERIFY(line->geometry().top() > dialog.Control(1029)->geometry().bottom());
    QVERIFY(dialog.Control(kOkButtonId)->geometry().top() > use->geometry().bottom());
    QVERIFY(dialog.Control(kOkButtonId)->geometry().bottom() < dialog.height());

    const auto rows = AddressRows(dialog);
    QCOMPARE(rows[0].second->Text(), QStringLiteral("10.0.0.95"));
    QCOMPARE(rows[2].second->Text(), QStringLiteral("255.255.255.0"));
    QTest::mouseClick(use, Qt::LeftButton);
    QCOMPARE(rows[0].second->Text(), QStringLiteral("10.0.0.7"));
    QCOMPARE(rows[2].second->Text(), QStringLiteral("255.255.0.0"));
    QVERIFY2(dialog.isVisible(), "Use only fills the fields");
  }

  void ipDialogNamesTheCamerasItChangesAndTheirRange_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("suggesting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one camera") << 1 << false << "10.0.0.7"
                                << "Changes 02:4E:56:00:00:01, now 127.10.0.1";
    QTest::newRow("one camera beside a suggested address") << 1 << true << "10.0.0.7"
                                                           << "Changes 02:4E:56:00:00:01, now 127.10.0.1";
    QTest::newRow("three cameras: the range follows the address typed")
        << 3 << false << "192.168.1.250"
        << QString::fromUtf8(
               "3 cameras get 192.168.1.250 to 192.168.1.252:\n02:4E:56:00:00:01 \u2192 192.168.1.250\n"
               "02:4E:56:00:00:02 \u2192 192.168.1.251\n02:4E:56:00:00:03 \u2192 192.168.1.252");
  }
  void ipDialogNamesTheCamerasItChangesAndTheirRange() {
    QFETCH(int, count);
    QFETCH(bool, suggesting);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    CIpChangeDlg logic;
    logic.m_nSelectedCount = count;
    logic.m_packet = testing::MakeReply(kCamera);
    for (int i = 1; i <= count; ++i) {
      // Builds the MAC text by adding the number as a single digit, so the count must stay below
      // 10. The present addresses end in the same number, which ties each line of the label to its
      // camera.
      logic.m_targets.push_back({"02:4E:56:00:00:0" + std::to_string(i), {127, 10, 0, static_cast<std::uint8_t>(i)}});
    }
    if (suggesting) logic.m_suggestion = CIpChangeDlg::Suggestion{"Free in eth0's subnet: 10.0.0.7", {10, 0, 0, 7}, {}};
    QtIpChangeDialog dialog(logic);
    dialog.InitDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Taken after the dialog is shown and before typing. The label's text changes with the
    // address, so its space must have been set aside when the dialog opened.
    const QSize opened = dialog.size();

    TypeAddress(*AddressRows(dialog)[0].second, typed);
    auto* names = qobject_cast<QLabel*>(dialog.Control(CIpChangeDlg::IDC_TARGETS));
    QVERIFY(names->isVisible());
    QCOMPARE(names->text(), shown);
    QCOMPARE(dialog.size(), opened);  // typing never resizes the window
    // Under the frame, inside the window, above everything else under the frame, every line whole.
    const QRect frame = dialog.Control(1029)->geometry();
    QVERIFY(names->geometry().top() > frame.bottom());
    QVERIFY(names->geometry().right() <= frame.right());
    // heightForWidth gives the height the wrapped text needs at the label's present width. If that
    // were more than the label has, the last lines would be cut off.
    QVERIFY(names->heightForWidth(names->width()) <= names->height());
    for (int id : {kOkButtonId, kCancelButtonId, CIpChangeDlg::IDC_SUGGESTION}) {
      QWidget* below = dialog.Control(id);
      // The suggestion line is hidden in the rows without one, and a hidden control's place does
      // not matter.
      if (below->isVisible())
        QVERIFY2(below->geometry().top() > names->geometry().bottom(), qPrintable(QString::number(id)));
    }
    QVERIFY(dialog.Control(kOkButtonId)->geometry().bottom() < dialog.height());
  }

  // Qt passes a mouse press that a child ignores on to its parent, so the dialog could take it for
  // a drag. A press on the question text is meant to drag the window, but one on parts that belong
  // to an input control is not.
  void aPressOnAControlDoesNotDragTheWindow() {
    struct Case {
      Kind kind;
      const char* where;
      std::function<std::pair<QWidget*, QPoint>(PopupDialog&)> at;
    };
    // Both points are easy to miss: the dot is a label inside the address field, and the check
    // box's lower right corner is part of the box's widget but away from its mark.
    const Case cases[] = {
        {Kind::IpChange, "a dot of an address field",
         [](PopupDialog& d) {
           QWidget* dot = LabelWithText(*d.Control(CIpChangeDlg::IDC_IP_ADDR), ".");
           return std::pair{dot, dot->rect().center()};
         }},
        {Kind::MacChange, "beside the check box's mark",
         [](PopupDialog& d) {
           QWidget* check = d.Control(CMacChangeDlg::IDC_GROUP_CHECK);
           return std::pair{check, check->rect().bottomRight()};
         }},
    };
    // Every case gets a new dialog, so a window moved by one case cannot upset the next. The
    // message names the place, since the loop has no data rows to do so.
    for (const Case& c : cases) {
      DialogLogics logics;
      auto dialog = Open(c.kind, logics);
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
      const QRect before = dialog->geometry();
      const auto [target, local] = c.at(*dialog);
      QTest::mousePress(target, Qt::LeftButton, {}, local);
      QTest::mouseMove(target, local + QPoint(30, 20));
      QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 20));
      QVERIFY2(dialog->geometry() == before, c.where);
    }
  }
};

// Registers the class under its own name before main runs, so `desktop_tests DialogsTest` starts
// it. The moc output is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
NORVANE_DESKTOP_SUITE(DialogsTest)
#include "DialogsTest.moc"
