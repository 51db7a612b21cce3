// A table observer for tests: it records which cells the table said had
// changed, and whether the table showed that row when it said so.
#pragma once

#include <utility>
#include <vector>

#include "discovery/CameraTable.h"

namespace norvane::testing {

class RecordingTableObserver final : public TableObserver {
 public:
  explicit RecordingTableObserver(const CameraTable* table = nullptr) : m_table(table) {}
  void BeginInsertRows(int, int) override {}
  void EndInsertRows() override {}
  void BeginRemoveRows(int, int) override {}
  void EndRemoveRows() override {}
  void BeginReset() override {}
  void EndReset() override {}
  void CellChanged(int row, int column) override {
    changed.push_back({row, column});
    if (m_table != nullptr) shownWhenChanged.push_back(m_table->Row(row).shown);
  }
  void FilterChanged() override { ++filterChanges; }
  std::vector<std::pair<int, int>> changed;  // row, column
  std::vector<bool> shownWhenChanged;        // with a table given
  int filterChanges = 0;

 private:
  const CameraTable* m_table;
};

}  // namespace norvane::testing
