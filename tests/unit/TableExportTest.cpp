// Copying and saving the camera table from the window: the selected rows or
// their addresses to the clipboard, every row shown or the selected ones to
// a file, whole or not at all. A row the filter hides is never among them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "DialogHarness.h"
#include "discovery/CameraListReader.h"

namespace norvane::testing {
namespace {

class TableExport : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(5);
    folder = std::filesystem::path(::testing::TempDir()) / ("norvane-export-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Lists `count` more cameras (02:00:00:00:hi:lo at 10.1.hi.lo), beyond the
  // 255 that MakeReply numbers.
  void ListMany(int count) {
    for (int i = 0; i < count; ++i) {
      CameraPacket reply = MakeReply(1);
      const auto hi = static_cast<std::uint8_t>(i >> 8), lo = static_cast<std::uint8_t>(i & 0xFF);
      reply.Set(fields::macAddr, {0x02, 0, 0, 0, hi, lo});
      reply.Set(fields::ipAddr, {10, 1, hi, lo});
      transport.Deliver(reply, {});
    }
    loop.RunPending();
  }

  // The cameras of a saved file, by their IP addresses.
  static std::vector<std::string> SavedAddresses(const std::filesystem::path& file, ListingFormat format) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const auto cameras = ReadCameraList(text.str(), format);
    if (!cameras) return {"unreadable: " + cameras.GetError().Message()};
    std::vector<std::string> addresses;
    for (const ListedCamera& camera : *cameras) addresses.push_back(camera.at("ip"));
    return addresses;
  }

  std::filesystem::path folder;
};

TEST_F(TableExport, CopyGivesTheSelectedRowsAndCopyIpAddressTheirAddresses) {
  Select({1, 3});
  desktop.choice = ID_MENU_COPY_IP;
  dlg.OnTableRightClick();
  EXPECT_EQ(desktop.clipboard, "10.0.0.2\n10.0.0.4\n");

  desktop.choice = ID_MENU_COPY;
  dlg.OnTableRightClick();
  std::istringstream lines(desktop.clipboard);
  std::string title, first, second, more;
  std::getline(lines, title);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(title.rfind("No.\tFW Ver.\tMAC Address\tIP Address\t", 0), 0u) << title;
  EXPECT_NE(first.find("\t00:1A:2B:00:00:02\t10.0.0.2\t"), std::string::npos) << first;
  EXPECT_NE(second.find("\t00:1A:2B:00:00:04\t10.0.0.4\t"), std::string::npos) << second;
  EXPECT_FALSE(std::getline(lines, more));

  // The filter hides camera 4: it is no longer copied.
  dlg.Table().SetFilter("00:00:02");
  dlg.CopySelectedAddresses();
  EXPECT_EQ(desktop.clipboard, "10.0.0.2\n");

  desktop.clipboard = "kept";
  dlg.Table().SetSelected(1, false);
  dlg.CopySelectedRows();  // nothing selected: the clipboard keeps what it had
  EXPECT_EQ(desktop.clipboard, "kept");
}

TEST_F(TableExport, ExportSavesEveryRowShownOrTheSelectedOnes) {
  const struct {
    const char* name;
    std::string filter;
    std::initializer_list<int> selected;
    ExportFormat format;
    bool selectedOnly;
    std::vector<std::string> saved;
  } cases[] = {
      {"every row, CSV",
       "",
       {},
       ExportFormat::Csv,
       false,
       {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}},
      {"every row shown, JSON", "00:00:03", {}, ExportFormat::Json, false, {"10.0.0.3"}},
      {"the selected rows, JSON", "", {0, 4}, ExportFormat::Json, true, {"10.0.0.1", "10.0.0.5"}},
  };
  for (const auto& c : cases) {
    dlg.Table().SetFilter(c.filter);
    for (int row = 0; row < dlg.Table().RowCount(); ++row) dlg.Table().SetSelected(row, false);
    Select(c.selected);
    const std::filesystem::path file = folder / (std::string(c.name) + ".out");
    desktop.exportChoice = ExportChoice{file.string(), c.format, c.selectedOnly};
    desktop.choice = ID_MENU_EXPORT;
    dlg.OnTableRightClick();
    WaitForSave();
    EXPECT_EQ(desktop.exportOffers.back(), c.selected.size() > 0) << c.name;
    const ListingFormat format = c.format == ExportFormat::Json ? ListingFormat::Json : ListingFormat::Csv;
    EXPECT_EQ(SavedAddresses(file, format), c.saved) << c.name;
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TableExport, AFileThatCannotBeWrittenIsToldAndNothingIsLeftBehind) {
  const std::filesystem::path missing = folder / "no such folder" / "cameras.csv";
  desktop.exportChoice = ExportChoice{missing.string(), ExportFormat::Csv, false};
  dlg.ExportRows();
  WaitForSave();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find(missing.string()), std::string::npos) << messages.shown[0];
  EXPECT_NE(messages.shown[0].find("No such file or directory"), std::string::npos) << messages.shown[0];

  // A folder by the name chosen stays as it was, and no temporary file is left.
  std::filesystem::create_directory(folder / "cameras.json");
  desktop.exportChoice = ExportChoice{(folder / "cameras.json").string(), ExportFormat::Json, false};
  dlg.ExportRows();
  WaitForSave();
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "cameras.json"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  desktop.exportChoice.reset();  // cancelled: nothing written, nothing said
  dlg.ExportRows();
  EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(TableExport, ALongSaveGoesOnBesideTheWindowInTheOrderItBeganWithLeavingOutARowDeletedMeanwhile) {
  // Enough rows that writing them out takes several turns of the loop.
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));
  ListMany(3000);
  loop.AdvanceBy(ms(16'000));
  const int rows = dlg.Table().RowCount();
  std::vector<std::string> listed;
  for (int row = 0; row < rows; ++row) listed.push_back(dlg.Table().Row(row).texts[COL_IP]);

  const std::filesystem::path file = folder / "many.json";
  std::optional<Status> saved, second;
  dlg.ExportRows(ExportChoice{file.string(), ExportFormat::Json, false}, [&](const Status& s) { saved = s; });
  ASSERT_TRUE(dlg.IsSaving());
  // Another save meanwhile is refused, not mixed in.
  dlg.ExportRows(ExportChoice{(folder / "other.json").string(), ExportFormat::Json, false},
                 [&](const Status& s) { second = s; });
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->GetError().code, ErrorCode::kBusy);
  // The operator sorts the table and deletes a row while it is written out.
  dlg.OnColumnClick(COL_IP);
  dlg.OnColumnClick(COL_IP);  // descending: every row moves
  const std::string deleted = dlg.Table().Row(0).texts[COL_IP];
  dlg.Table().DeleteRow(0);
  WaitForSave();
  ASSERT_TRUE(saved.has_value());
  ASSERT_TRUE(saved->Ok()) << saved->GetError().Message();

  // Every camera once, in the order the table had when the save began,
  // without the one deleted meanwhile.
  std::erase(listed, deleted);
  EXPECT_EQ(SavedAddresses(file, ListingFormat::Json), listed);
  EXPECT_FALSE(std::filesystem::exists(folder / "other.json"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TableExport, ASaveUnderWayWhenTheWindowClosesIsWrittenWhole) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));
  ListMany(3000);
  loop.AdvanceBy(ms(16'000));
  const std::filesystem::path file = folder / "closing.csv";
  dlg.ExportRows(ExportChoice{file.string(), ExportFormat::Csv, false}, [](const Status&) {});
  ASSERT_TRUE(dlg.IsSaving());
  dlg.OnDestroy();
  // The rows are all written out by now; the saver's thread writes the file.
  for (int waited = 0; waited < 10'000 && !std::filesystem::exists(file); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(SavedAddresses(file, ListingFormat::Csv).size(), static_cast<std::size_t>(dlg.Table().RowCount()));
}

}  // namespace
}  // namespace norvane::testing
