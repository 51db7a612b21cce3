// A table observer for tests: it records which cells the table said had changed.
#pragma once

#include <utility>
#include <vector>

#include "discovery/CameraTable.h"

namespace norvane::testing {

class RecordingTableObserver final : public TableObserver {
 public:
  void BeginInsertRows(int, int) override {}
  void EndInsertRows() override {}
  void BeginRemoveRows(int, int) override {}
  void EndRemoveRows() override {}
  void BeginReset() override {}
  void EndReset() override {}
  void CellChanged(int row, int column) override { changed.push_back({row, column}); }
  std::vector<std::pair<int, int>> changed;  // row, column
};

}  // namespace norvane::testing
