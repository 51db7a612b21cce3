// Fuzzes the write-progress handling of an update batch: any sequence of
// progress messages, with any state, slot, row and percentage, as uploaders
// (or a confused camera behind them) could produce.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "CameraRecords.h"
#include "FuzzWindow.h"

using namespace norvane;
using namespace norvane::testing;

namespace {

// A small image for the batch to read, removed when the run ends (libFuzzer
// ends through exit(), which runs static destructors).
struct ImageFile {
  ImageFile() : path("/tmp/norvane-fuzz-image-" + std::to_string(::getpid())) {
    std::ofstream(path, std::ios::binary) << "image";
  }
  ~ImageFile() { ::unlink(path.c_str()); }
  const std::string path;
};

const std::string& ImagePath() {
  static const ImageFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  FuzzWindow window;
  auto& [loop, transport, view, messages, dialogs, desktop, updates, dlg] = window;
  dlg.OnCommandButton(IDC_START_SCAN);
  const int cameras = 1 + data[0] % 6;
  for (int i = 1; i <= cameras; ++i) transport.Deliver(MakeReply(static_cast<std::uint8_t>(i)));
  loop.RunPending();
  for (int i = 0; i < dlg.Table().RowCount(); ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, ImagePath());
  dlg.OnCommandButton(IDC_UPDATE);
  ++data;
  --size;

  // Each message: state, slot, row (signed bytes) and a 16-bit percentage.
  while (size >= 5 && dlg.IsUpdating()) {
    const UpdateProgressMsg msg{static_cast<UpdateState>(static_cast<std::int8_t>(data[0]) % 7),
                                static_cast<std::int8_t>(data[1]), static_cast<std::int8_t>(data[2]),
                                static_cast<std::int16_t>((data[3] << 8) | data[4])};
    dlg.OnUpdateProgress(msg);
    loop.RunPending();
    data += 5;
    size -= 5;
  }
  // The batch's bookkeeping stays whole: it ends exactly when no slot holds an uploader.
  bool anyHeld = false;
  for (int slot = 0; slot < dlg.Batch().SlotCount(); ++slot) anyHeld |= dlg.Batch().SlotHoldsUploader(slot);
  if (dlg.IsUpdating() != anyHeld) __builtin_trap();
  if (!dlg.IsUpdating() && updates.jobsAlive != 0) __builtin_trap();
  return 0;
}
