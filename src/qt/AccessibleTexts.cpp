/*
 * Keeps the fixed names and descriptions that a screen reader gets for the main window and four
 * dialogs, and puts them on the live widgets. Each accessor returns a constant record joining one
 * window's texts to its translation context and control table. ApplyAccessibleTexts translates
 * that record and reaches each widget through the caller's lookup. Controls without a name in
 * their table are left to CaptionNamesControl, and a dynamic property on the widget settles which
 * of the two names it. DescribeStaticControl writes general descriptions over whatever is there,
 * so a listed label or group box keeps its specific one only if the table is applied afterwards.
 */
#include "qt/AccessibleTexts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "dialogs/IpChangeDlg.h"
#include "dialogs/MacChangeDlg.h"
#include "dialogs/NotifyDlg.h"
#include "dialogs/SelectDlg.h"
#include "qt/IpAddressEdit.h"
#include "qt/PopupDialog.h"
#include "qt/ShownText.h"
#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

// Set on a control whose name its table gave: its caption no longer names it.
constexpr const char* kOwnNameProperty = "norvaneOwnAccessibleName";

// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the English literal in
// the array; the lookup happens in ApplyAccessibleTexts. The context written in each entry must
// therefore equal the context of the record that uses the table, or the lookup finds nothing and
// the English text is shown. A null name leaves the naming to the caption: IDC_MODE_LABEL is named
// by the text it shows, while IDC_STATUS_LINE stays "Status" whatever it shows. The five zoom
// controls share one description, so only their names tell them apart.
constexpr std::array kMainWindowControls = {
    AccessibleText{IDC_SCAN_PROGRESS, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Progress"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "How far the running scan or command has got")},
    AccessibleText{IDC_CAMERA_LIST, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Camera list"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow",
                                     "The cameras found on the network, one per row: select rows to act on them, "
                                     "open the context menu for more commands")},
    AccessibleText{IDC_BROWSE, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Choose firmware file"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Opens a file chooser for the firmware image")},
    AccessibleText{IDC_UPDATE, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Uploads the firmware file to the selected cameras")},
    AccessibleText{IDC_UPDATE_PATH, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Firmware file"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "The path of the firmware image that UPDATE uploads")},
    AccessibleText{
        IDC_START_SCAN, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Searches the network for cameras, or stops the running search")},
    AccessibleText{IDC_IP_CHANGE, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Changes the IP settings of the selected cameras")},
    AccessibleText{IDC_REBOOT, nullptr, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Restarts the selected cameras")},
    AccessibleText{IDC_WEB_VIEWER, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Opens the selected camera's web page in the browser")},
    AccessibleText{
        IDC_FACTORY, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Resets the selected cameras to their factory settings")},
    AccessibleText{IDC_NTSC_PAL, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Switches the video standard of the selected cameras")},
    AccessibleText{
        IDC_INTERFACE_CHOICE, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Network interface"),
        QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "The interface to search on and to send commands through")},
    AccessibleText{IDC_DHCP, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Switches DHCP on or off for the selected cameras")},
    AccessibleText{IDC_DELETE, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Removes the selected rows from the list")},
    AccessibleText{IDC_AUTO_IP, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow",
                                     "Switches automatic IP addressing on or off for the selected cameras")},
    AccessibleText{IDC_ALL_CLEAR, nullptr, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Empties the camera list")},
    AccessibleText{IDC_MAC, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Changes the MAC address of the selected camera")},
    AccessibleText{IDC_ZOOM_IN_STEP, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Zoom in one step"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Lens control, not available")},
    AccessibleText{IDC_ZOOM_OUT_STEP, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Zoom out one step"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Lens control, not available")},
    AccessibleText{IDC_ZOOM_IN, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Zoom in"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Lens control, not available")},
    AccessibleText{IDC_ZOOM_OUT, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Zoom out"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Lens control, not available")},
    AccessibleText{IDC_ZOOM_STOP, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Stop zooming"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Lens control, not available")},
    AccessibleText{IDC_KEY_UP, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Menu key up"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "On-screen menu key, not available")},
    AccessibleText{IDC_KEY_DOWN, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Menu key down"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "On-screen menu key, not available")},
    AccessibleText{IDC_KEY_LEFT, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Menu key left"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "On-screen menu key, not available")},
    AccessibleText{IDC_KEY_RIGHT, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Menu key right"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "On-screen menu key, not available")},
    AccessibleText{IDC_KEY_CENTER, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Menu key centre"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "On-screen menu key, not available")},
    AccessibleText{IDC_FOCUS_FRAME, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Focus view"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Lens view, not available")},
    AccessibleText{IDC_VERSION_LABEL, nullptr, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "The program's version")},
    AccessibleText{IDC_MODE_LABEL, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Whether admin mode is on; Ctrl+Shift+A switches it")},
    AccessibleText{IDC_STATUS_LINE, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Status"),
                   QT_TRANSLATE_NOOP("norvane::qt::MainWindow",
                                     "How many cameras are listed and flagged, what the last command did and "
                                     "where the last scan searched")},
};

// The ids are those of CIpChangeDlg plus the shared OK and Cancel ids, so the table makes sense
// only with a lookup that searches this dialog. The two buttons have no name here and take it from
// their captions; the other controls have a fixed name that a caption can't replace. The array's
// length is deduced from the entries, so a new control needs just one more entry, with its texts
// in this same context.
constexpr std::array kIpChangeControls = {
    AccessibleText{
        kOkButtonId, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Applies these settings to the selected cameras")},
    AccessibleText{
        kCancelButtonId, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Closes the dialog and leaves the cameras as they are")},
    AccessibleText{CIpChangeDlg::IDC_COUNT, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Selected cameras"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "How many cameras the change applies to")},
    AccessibleText{CIpChangeDlg::IDC_MODE_LIST, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Address mode"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "How several cameras are given their addresses")},
    AccessibleText{CIpChangeDlg::IDC_IP_ADDR, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "IP address"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "The camera's new IP address")},
    AccessibleText{CIpChangeDlg::IDC_GATEWAY, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Gateway"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "The camera's new default gateway")},
    AccessibleText{CIpChangeDlg::IDC_NET_MASK, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Net mask"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "The camera's new network mask")},
    AccessibleText{CIpChangeDlg::IDC_DNS1, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "DNS server 1"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "The first name server the camera asks")},
    AccessibleText{CIpChangeDlg::IDC_DNS2, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "DNS server 2"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "The second name server the camera asks")},
    AccessibleText{
        CIpChangeDlg::IDC_SUGGESTION, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Suggested address"),
        QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "A free address in the subnet of the camera's interface")},
    AccessibleText{CIpChangeDlg::IDC_USE_SUGGESTION,
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Use suggested address"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog",
                                     "Puts the suggested address and the interface's net mask in the fields")},
    AccessibleText{CIpChangeDlg::IDC_TARGETS, QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "Cameras changed"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog",
                                     "The cameras the change is for and the address each will get")},
};

// kOkButtonId stands in each dialog's table with a description of its own, here that the address
// is written to the camera, so what OK is said to do depends on which table is applied. Both check
// boxes have fixed names, which hold even if their captions are set or changed later.
constexpr std::array kMacChangeControls = {
    AccessibleText{
        kOkButtonId, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Writes this MAC address to the selected camera")},
    AccessibleText{
        kCancelButtonId, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Closes the dialog and leaves the cameras as they are")},
    AccessibleText{CMacChangeDlg::IDC_COUNT, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Selected cameras"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "How many cameras the change applies to")},
    AccessibleText{
        CMacChangeDlg::IDC_MAC_EDIT, QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "MAC address"),
        QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "The new MAC address: six pairs of hexadecimal digits")},
    AccessibleText{CMacChangeDlg::IDC_GROUP_CHECK,
                   QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Change MAC address group"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog",
                                     "Starts the address from the second group's first address")},
    AccessibleText{CMacChangeDlg::IDC_EXT_MAC_CHECK,
                   QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Ext. MAC Address"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Gives the camera an extended MAC address")},
};

// The question has no name here, so the text shown as its caption becomes its name and the
// description only says what kind of text it is. The entries for an update can stay in the table
// for other commands too: when the lookup returns null for their ids, ApplyAccessibleTexts passes
// over them.
constexpr std::array kNotifyControls = {
    AccessibleText{kOkButtonId, nullptr, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Goes on with the command")},
    AccessibleText{
        kCancelButtonId, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Closes the dialog and leaves the cameras as they are")},
    AccessibleText{CNotifyDlg::IDC_QUESTION, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "The question to answer")},
    AccessibleText{CNotifyDlg::IDC_COUNT, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Selected cameras"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "How many cameras the command applies to")},
    // Before an update only.
    AccessibleText{CNotifyDlg::IDC_IMAGE, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Firmware image"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "The image's file name and size")},
    AccessibleText{CNotifyDlg::IDC_SHA256, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "SHA-256"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog",
                                     "The image's SHA-256 digest, to compare with the one its vendor gives")},
    AccessibleText{CNotifyDlg::IDC_PARALLEL, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Cameras at a time"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog",
                                     "How many cameras upload and write at once; All for every selected camera")},
    AccessibleText{CNotifyDlg::IDC_MAX_FAILURES,
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Stop after failures"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog",
                                     "After this many failures no further camera starts; None for no limit")},
    AccessibleText{CNotifyDlg::IDC_CANARY, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog",
                                     "Updates the first camera alone and the others only once it runs the new "
                                     "firmware")},
};

// IDC_MODE_LABEL and the three choices are named by their captions, so one table serves whichever
// mode the dialog is opened for. Only the camera count has a fixed name. The descriptions speak of
// "the mode" for the same reason and must stay true for each mode.
constexpr std::array kSelectControls = {
    AccessibleText{kOkButtonId, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Applies the choice to the selected cameras")},
    AccessibleText{
        kCancelButtonId, nullptr,
        QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Closes the dialog and leaves the cameras as they are")},
    AccessibleText{CSelectDlg::IDC_COUNT, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Selected cameras"),
                   QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "How many cameras the choice applies to")},
    AccessibleText{CSelectDlg::IDC_MODE_LABEL, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "The mode to switch")},
    AccessibleText{CSelectDlg::IDC_ON, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Switches the mode on")},
    AccessibleText{CSelectDlg::IDC_OFF, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Switches the mode off")},
    AccessibleText{CSelectDlg::IDC_MIXED, nullptr,
                   QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog",
                                     "The selected cameras differ in this mode: Apply waits for a choice")},
};

}  // namespace

// The reference stays valid for the whole run, and callers share one read-only record. The first
// member must name the same context as the QT_TRANSLATE_NOOP entries in kMainWindowControls, as it
// is the only context ApplyAccessibleTexts uses for the window and its controls alike.
const WindowAccessibleTexts& MainWindowAccessibleTexts() {
  // The record holds a span, which points at the table and doesn't copy it. That works because the
  // table is a namespace-scope constant with static storage; a span over a local array would
  // dangle once the function returned.
  static constexpr WindowAccessibleTexts kTexts{
      kMainWindowContext, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Norvane"),
      QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Finds the IP cameras on the local network and manages them"),
      kMainWindowControls};
  return kTexts;
}

// The context literal is repeated here by hand and must match the one in kIpChangeControls letter
// for letter. The name, "IP Change", also becomes the dialog's title if it has none when the texts
// are applied.
const WindowAccessibleTexts& IpChangeAccessibleTexts() {
  static constexpr WindowAccessibleTexts kTexts{
      "norvane::qt::QtIpChangeDialog", QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog", "IP Change"),
      QT_TRANSLATE_NOOP("norvane::qt::QtIpChangeDialog",
                        "Sets the IP address, gateway, net mask and name servers of the selected cameras"),
      kIpChangeControls};
  return kTexts;
}

// Pairs the MAC dialog's context with kMacChangeControls. Passing another window's record to
// ApplyAccessibleTexts would still compile, since all five accessors return the same type, so the
// caller has to match record and window.
const WindowAccessibleTexts& MacChangeAccessibleTexts() {
  static constexpr WindowAccessibleTexts kTexts{
      "norvane::qt::QtMacChangeDialog", QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "MAC Change"),
      QT_TRANSLATE_NOOP("norvane::qt::QtMacChangeDialog", "Sets the MAC address of the selected camera"),
      kMacChangeControls};
  return kTexts;
}

// "Confirmation" is a general name that fits any command. A dialog that sets a more specific title
// beforehand keeps that title, but its accessible name is still this one.
const WindowAccessibleTexts& NotifyAccessibleTexts() {
  static constexpr WindowAccessibleTexts kTexts{
      "norvane::qt::QtNotifyDialog", QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Confirmation"),
      QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog",
                        "Asks whether to go on with the command for the selected cameras"),
      kNotifyControls};
  return kTexts;
}

// The window's own description speaks of "a mode" without naming it; which mode it is comes from
// the caption of IDC_MODE_LABEL, which the table leaves unnamed for that purpose.
const WindowAccessibleTexts& SelectAccessibleTexts() {
  static constexpr WindowAccessibleTexts kTexts{
      "norvane::qt::QtSelectDialog", QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Mode selection"),
      QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Switches a mode on or off for the selected cameras"),
      kSelectControls};
  return kTexts;
}

// Call it once the controls exist, as it sets texts only on widgets that `controlOf` can already
// find. `controlOf` must hold a callable, because calling an empty std::function throws. The
// widgets are only borrowed: nothing here keeps or deletes them.
void ApplyAccessibleTexts(QWidget& window, const WindowAccessibleTexts& texts,
                          const std::function<QWidget*(int id)>& controlOf) {
  // Translation happens at this moment, with the translators installed by now; the widgets store
  // the resulting text and don't follow a later change of language. A text without a translation
  // comes back as the English source.
  const auto tr = [&](const char* text) { return QCoreApplication::translate(texts.context, text); };
  // A window with a title of its own keeps it.
  if (window.windowTitle().isEmpty()) window.setWindowTitle(tr(texts.name));
  // Set even when the window kept a title of its own, so the visible title and the accessible name
  // may differ.
  window.setAccessibleName(tr(texts.name));
  window.setAccessibleDescription(tr(texts.description));
  for (const AccessibleText& text : texts.controls) {
    // Null means that this window has no such control at the moment. That is no error: the entry
    // is skipped and the loop goes on with the next.
    QWidget* control = controlOf(text.id);
    if (control == nullptr) continue;
    // Without a name in the table the control's present name is left alone, so a name that
    // CaptionNamesControl gave it earlier survives.
    if (text.name != nullptr) {
      // The mark makes CaptionNamesControl return early from now on. The order of the two
      // functions therefore doesn't matter: a caption name set before is overwritten on the next
      // line, and one that comes later is refused. Nothing here takes the mark away again.
      control->setProperty(kOwnNameProperty, true);
      control->setAccessibleName(tr(text.name));
    }
    // Runs for named and unnamed controls alike, so each table entry has to supply a description.
    // It replaces any text that DescribeStaticControl set before.
    control->setAccessibleDescription(tr(text.description));
    // qobject_cast gives null for any other kind of widget, so only address fields get this extra
    // step. It comes last, when the field's own name and description are already in place.
    if (auto* address = qobject_cast<IpAddressEdit*>(control)) address->DescribeParts();
  }
}

// Has to be called again whenever the caption changes, since the name is a copy of the text and
// not bound to it.
void CaptionNamesControl(QWidget& control, const QString& caption) {
  // A control that was never marked returns an invalid QVariant, which toBool turns into false, so
  // unmarked controls go on to be named by their caption.
  if (control.property(kOwnNameProperty).toBool()) return;
  // "IP Addr :" is read as "IP Addr".
  QString name = caption.trimmed();
  // The second trim removes the space that stood before the colon: "IP Addr :" is cut to "IP Addr
  // " and then to "IP Addr". Only one colon goes, so "A::" would become "A:". An empty caption
  // skips the cut and yields an empty name.
  if (name.endsWith(QLatin1Char(':'))) name = name.chopped(1).trimmed();
  control.setAccessibleName(name);
}

// Decides by the widget's class alone and leaves its name untouched. Widgets that are neither a
// label nor a group box keep the description they have. The two texts belong to a context of their
// own, shared by all windows, so they are translated once and not per dialog.
void DescribeStaticControl(QWidget& control) {
  if (qobject_cast<QLabel*>(&control) != nullptr) {
    control.setAccessibleDescription(
        QCoreApplication::translate("norvane::qt::AccessibleTexts", "Text shown in the window"));
  } else if (qobject_cast<QGroupBox*>(&control) != nullptr) {
    control.setAccessibleDescription(
        QCoreApplication::translate("norvane::qt::AccessibleTexts", "Frame around the controls that belong together"));
  }
}

}  // namespace norvane::qt
