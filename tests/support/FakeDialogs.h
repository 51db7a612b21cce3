// Modal dialogs answered by the test: each run calls the dialog's start-up over
// a map of controls, lets the test play the operator, applies on DialogAnswer::kOk.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/IpChangeDlg.h"
#include "dialogs/MacChangeDlg.h"
#include "dialogs/NotifyDlg.h"
#include "dialogs/SelectDlg.h"
#include "ports/ModalDialogs.h"
#include "res/ControlIds.h"

namespace norvane::testing {

// A dialog's controls as a map.
class FakeDialogControls final : public DialogControls {
 public:
  void SetText(int id, std::string_view text) override { texts[id] = text; }
  std::string GetText(int id) const override {
    // Looked up with find, so reading a control that was never set gives an empty string and adds
    // no entry to texts.
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void Show(int id, bool show) override { visible[id] = show; }
  void Enable(int id, bool enable) override { enabled[id] = enable; }
  void SetChecked(int id, bool checked) override { checked_[id] = checked; }
  bool IsChecked(int id) const override {
    // A box that was never set counts as unchecked.
    auto it = checked_.find(id);
    return it != checked_.end() && it->second;
  }

  // These maps hold just the ids that were set, so a missing id means nobody touched that control,
  // not that it is empty, hidden or disabled.
  std::map<int, std::string> texts;
  std::map<int, bool> visible;
  std::map<int, bool> enabled;

 private:
  std::map<int, bool> checked_;
};

// Each dialog has a run counter and a replaceable operator function. A run goes through the
// private Run(), which hands the operator both the dialog and its controls; RunConfirm() has no
// controls and asks `confirm` directly.
class FakeDialogs final : public ModalDialogs {
 public:
  // The operator's part: edit the controls, then answer.
  template <typename Dlg>
  using Operator = std::function<DialogAnswer(Dlg&, FakeDialogControls&)>;

  DialogAnswer RunIpChange(CIpChangeDlg& dlg) override {
    ++ipChangeRuns;
    return Run(dlg, ipChange, [&](FakeDialogControls& c) { dlg.OnApply(c); });
  }
  DialogAnswer RunMacChange(CMacChangeDlg& dlg) override {
    ++macChangeRuns;
    return Run(dlg, macChange, [&](FakeDialogControls& c) { dlg.OnApply(c); });
  }
  DialogAnswer RunSelect(CSelectDlg& dlg) override {
    ++selectRuns;
    // Nothing is applied here, so a choice has to be made on the dialog object by the operator
    // itself.
    return Run(dlg, select, [](FakeDialogControls&) {});
  }
  DialogAnswer RunNotify(CNotifyDlg& dlg) override {
    ++notifyRuns;
    // Copied before the operator acts, so a cancelled run still leaves the dialog as it was passed
    // in.
    lastNotify = dlg;
    return Run(dlg, notify, [&](FakeDialogControls& c) {
      dlg.OnApply(c);
      // Copied again after OnApply, so an accepted run leaves the applied state instead.
      lastNotify = dlg;
    });
  }

  // A warning to agree to: the title and text are kept, `confirm` answers.
  struct Confirmation {
    std::string title, text;
  };
  DialogAnswer RunConfirm(std::string_view title, std::string_view text) override {
    // Stored before `confirm` is asked, so the callback already finds this warning last in the
    // list.
    confirmations.push_back({std::string(title), std::string(text)});
    return confirm(confirmations.back());
  }

  // By default the operator accepts without editing, so OnApply receives the controls just as
  // OnInitDialog left them.
  Operator<CIpChangeDlg> ipChange = [](auto&, auto&) { return DialogAnswer::kOk; };
  Operator<CMacChangeDlg> macChange = [](auto&, auto&) { return DialogAnswer::kOk; };
  Operator<CSelectDlg> select = [](auto&, auto&) { return DialogAnswer::kOk; };
  Operator<CNotifyDlg> notify = [](auto&, auto&) { return DialogAnswer::kOk; };
  std::function<DialogAnswer(const Confirmation&)> confirm = [](const Confirmation&) { return DialogAnswer::kOk; };
  int ipChangeRuns = 0, macChangeRuns = 0, selectRuns = 0, notifyRuns = 0;
  std::vector<Confirmation> confirmations;  // every warning shown, in order
  CNotifyDlg lastNotify;

 private:
  template <typename Dlg, typename Apply>
  static DialogAnswer Run(Dlg& dlg, const Operator<Dlg>& op, Apply apply) {
    // New controls for every run: nothing carries over from an earlier one, and they are gone when
    // Run returns, so a test must inspect them inside its operator.
    FakeDialogControls controls;
    dlg.OnInitDialog(controls);
    const DialogAnswer answer = op(dlg, controls);
    // Any answer other than kOk skips the apply step, edits to the controls included.
    if (answer == DialogAnswer::kOk) apply(controls);
    return answer;
  }
};

}  // namespace norvane::testing
