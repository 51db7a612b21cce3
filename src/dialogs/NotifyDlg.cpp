/*
 * Words the confirmation by m_mode and, for kUpdate alone, carries the rollout choices to the
 * controls and back. A stored 0 is shown as "All" or "None", which OnApply reads back as 0 because
 * neither is a number.
 */
#include "dialogs/NotifyDlg.h"

#include <string>

#include "base/TextNumbers.h"

namespace norvane {

void CNotifyDlg::OnInitDialog(DialogControls& controls) {
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  switch (m_mode) {
    case NotifyMode::kUpdate: controls.SetText(IDC_QUESTION, "Do you want to run update?"); break;
    case NotifyMode::kCancelUpdate: controls.SetText(IDC_QUESTION, "Do you want to cancel update?"); break;
    case NotifyMode::kReboot: controls.SetText(IDC_QUESTION, "Do you want to reboot?"); break;
    case NotifyMode::kFactory: controls.SetText(IDC_QUESTION, "Do you want to factory set ?"); break;
    default: break;  // the template's own question stays
  }
  if (m_mode != NotifyMode::kUpdate) return;
  controls.SetText(IDC_IMAGE, m_imageText);
  controls.SetText(IDC_SHA256, m_imageSha256);
  controls.SetText(IDC_PARALLEL, m_parallel > 0 ? std::to_string(m_parallel) : "All");
  controls.SetChecked(IDC_CANARY, m_canary);
  controls.SetText(IDC_MAX_FAILURES, m_maxFailures > 0 ? std::to_string(m_maxFailures) : "None");
}

namespace {

// A positive whole number, else 0.
int PositiveNumber(const std::string& text) {
  // Six digits at most keep the value within 999999, which fits an int; a longer text counts as 0.
  if (text.empty() || text.size() > 6) return 0;
  for (char c : text) {
    // One character that is no digit voids the whole text, so "-5" and "5 " both give 0.
    if (c < '0' || c > '9') return 0;
  }
  return DecimalTextToInt(text);
}

}  // namespace

void CNotifyDlg::OnApply(const DialogControls& controls) {
  if (m_mode != NotifyMode::kUpdate) return;
  m_parallel = PositiveNumber(controls.GetText(IDC_PARALLEL));
  m_canary = controls.IsChecked(IDC_CANARY);
  m_maxFailures = PositiveNumber(controls.GetText(IDC_MAX_FAILURES));
}

}  // namespace norvane
