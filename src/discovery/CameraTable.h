// The camera table: one row per camera in insertion order, each owning its
// camera's latest record, where its reply came from, the texts of its columns,
// its health flags and a selected flag. A camera is its MAC address with the
// address its reply came from; the table indexes rows by both, so that a reply,
// or an update's progress, finds its row without a walk, and keeps the groups
// of rows that share a MAC or an IP address, so the flags follow every change.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "discovery/CameraPacket.h"
#include "discovery/CameraReply.h"
#include "discovery/FleetHealth.h"

namespace norvane {

// The window's columns by place; what each shows, how it prints, sorts and
// is listed is its row in CameraColumns.
inline constexpr int kColumnCount = 18;
inline constexpr int COL_NUMBER = 0;
inline constexpr int COL_FW_VERSION = 1;
inline constexpr int COL_MAC = 2;
inline constexpr int COL_IP = 3;
inline constexpr int COL_GATEWAY = 4;
inline constexpr int COL_NET_MASK = 5;
inline constexpr int COL_DNS1 = 6;
inline constexpr int COL_DNS2 = 7;
inline constexpr int COL_HTTP_PORT = 8;
inline constexpr int COL_RTSP_PORT = 9;
inline constexpr int COL_RUN_TIME = 10;
inline constexpr int COL_UPDATE = 11;
inline constexpr int COL_AUTO = 12;
inline constexpr int COL_DHCP = 13;
inline constexpr int COL_USER_ID = 14;
inline constexpr int COL_SEEN_VIA = 15;      // the local interface and address the reply arrived on
inline constexpr int COL_FLAGS = 16;         // the health flags' names
inline constexpr int COL_LAST_COMMAND = 17;  // what became of the window's last command to the camera

// Another address answering with a listed camera's MAC address. Either the
// camera took a new address (a lease, an IP change) and its old one falls
// silent, or another camera shares the MAC address and both go on answering,
// search after search. The scan tells the two apart before it lists a clone.
struct CameraMove {
  CameraReply reply;       // the latest answer from the other address
  long since = 0;          // searches sent when the first answer from there came
  bool confirmed = false;  // the old address has stayed silent since: the camera moved
};

struct CameraRow {
  CameraPacket packet;
  std::array<std::string, kColumnCount> texts;
  bool selected = false;
  ReplyOrigin origin;
  HealthFlags health;
  // Whether the table's filter shows the row; a hidden row is never selected.
  bool shown = true;
  // Whether the row's record answered a search of this run. A record that
  // answered none is listed and flagged, but it is no camera to act on: it
  // joins no group of clones or shared addresses, and lookups by MAC address
  // pass it by.
  bool answered = true;
  // Searches sent when the camera's latest answer came.
  long lastAnswered = 0;
  // The camera answers from another address too, or now. Shared, never
  // changed: a row seldom has one, and it is as big as a reply.
  std::shared_ptr<const CameraMove> move;
  // Where the row stands in its table, kept by the table.
  int position = 0;
  // Its texts as the filter searches them (FilterSearchText), kept by the table.
  std::string searchText;
};

// Where a camera answers from now: the address it moved to, once the move is
// confirmed; else the row's own.
const ReplyOrigin& CurrentOrigin(const CameraRow& row);
const CameraPacket& CurrentRecord(const CameraRow& row);

// Told about every change of the rows, before and after, so a view can follow.
class TableObserver {
 public:
  virtual ~TableObserver() = default;
  virtual void BeginInsertRows(int first, int last) = 0;
  virtual void EndInsertRows() = 0;
  virtual void BeginRemoveRows(int first, int last) = 0;
  virtual void EndRemoveRows() = 0;
  // Everything may change (cleared or reordered); selection flags travel with their rows.
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  virtual void CellChanged(int row, int column) = 0;
  // The filter text changed: rows may have been shown or hidden.
  virtual void FilterChanged() {}
};

class CameraTable {
 public:
  void SetObserver(TableObserver* observer) { m_observer = observer; }

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  const CameraRow& Row(int index) const { return *m_rows[static_cast<std::size_t>(index)]; }
  CameraRow& Row(int index) { return *m_rows[static_cast<std::size_t>(index)]; }

  // Lists a row and returns its index: at the end, or at its place under the
  // order the table keeps (see KeepOrder). `answered`: its record answered a
  // search of this run.
  int AppendRow(const CameraPacket& packet, std::array<std::string, kColumnCount> texts, ReplyOrigin origin = {},
                bool answered = true);
  // The first answered row whose record carries `mac`, or nullptr.
  CameraRow* FindByMac(const MacBytes& mac);
  // The index of that row, or -1.
  int IndexOfMac(const MacBytes& mac) const;
  // The index of the row of `mac` whose replies come from `source`, answered
  // or not, or -1.
  int IndexOf(const MacBytes& mac, const Ipv4Octets& source) const;
  // The answered row of the camera `mac` answering from `source` (its own
  // address, or the one it moved to), or -1: where an outcome measured on that
  // camera belongs, and never on a clone at another address. A source of
  // 0.0.0.0 (not known) finds only rows whose source is not known either.
  int IndexOfCamera(const MacBytes& mac, const Ipv4Octets& source) const;
  // The indexes of every answered row whose record carries `mac`, in row order.
  std::vector<int> RowsWithMac(const MacBytes& mac) const;
  // Whether more than one answered row carries `mac` (RowsWithMac would give
  // two or more), without making the list: asked of every camera a command is for.
  bool MacShared(const MacBytes& mac) const;
  // Rows listed from records that answered no search.
  int UnansweredCount() const { return RowCount() - m_answeredCount; }
  // Row `index` answers nothing after all (its address turned out to make
  // records up): it leaves the groups of cameras and is flagged so.
  void SetUnanswered(int index);
  // Notes where the camera of row `index` answers from besides (or instead
  // of) its own address; nothing, to forget it.
  void SetMove(int index, std::optional<CameraMove> move);
  // How many rows carry each flag.
  int CountFlagged(HealthFlag flag) const;
  void DeleteRow(int index);
  void DeleteAll();
  void SetText(int row, int column, std::string text);
  // Gives row `index` a newer record of the same camera (same MAC address and
  // source) and its texts; the view hears only of the cells whose text changed.
  void ReplaceRow(int index, const CameraPacket& packet, std::array<std::string, kColumnCount> texts,
                  const ReplyOrigin& origin);
  void ReplaceRow(int index, const CameraPacket& packet, std::array<std::string, kColumnCount> texts) {
    ReplaceRow(index, packet, std::move(texts), Row(index).origin);
  }

  // Changes whenever rows move to other indexes (a sort, a row deleted), for
  // work that walks the rows a few at a time.
  std::uint64_t OrderVersion() const { return m_orderVersion; }

  // Reorders the rows by `less`; rows that compare equal keep their order.
  void Sort(const std::function<bool(const CameraRow&, const CameraRow&)>& less);
  // Rows listed from now on go to their place under `less`, after the rows
  // that compare equal, so that a sorted table stays sorted as cameras
  // arrive; an empty function lists them at the end again.
  void KeepOrder(std::function<bool(const CameraRow&, const CameraRow&)> less) { m_order = std::move(less); }

  // Shows only the rows with a text that contains `text` (case aside), all
  // rows when it is empty. Rows it hides lose their selection, and stay hidden
  // or come back as their texts change, so a command never reaches a row the
  // operator cannot see.
  void SetFilter(std::string_view text);
  const std::string& Filter() const { return m_filter; }
  int ShownCount() const { return m_shownCount; }

  // Selection, as the view reports it; a hidden row cannot be selected. To walk
  // the selection, take FirstSelectedCursor and call NextSelected until the
  // cursor is 0: a cursor is a row index plus one, so 0 can mean "done".
  void SetSelected(int row, bool selected) { Row(row).selected = selected && Row(row).shown; }
  int SelectedCount() const;
  // Selects exactly the shown rows `pick` accepts, for a view to show as a new selection.
  void SelectOnly(const std::function<bool(const CameraRow&)>& pick);
  int FirstSelectedCursor() const { return NextCursorFrom(0); }
  // Returns the row at `cursor` and moves the cursor to the next selected row.
  int NextSelected(int& cursor) const;

 private:
  // A camera: its MAC address and the address its replies come from.
  struct Identity {
    std::uint64_t mac;
    std::uint32_t source;
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& id) const {
      // Spread both halves over the word: neighbouring cameras have neighbouring keys.
      return static_cast<std::size_t>((id.mac ^ (std::uint64_t{id.source} << 20)) * 0x9E3779B97F4A7C15ull);
    }
  };
  // The rows that share one MAC address, or one IP address (as a source or as
  // the configured address), with how many rows of each MAC the group holds.
  struct Group {
    std::vector<CameraRow*> rows;
    // A hash table, not a list: a flood of made-up cameras from one address
    // would make a list long.
    std::unordered_map<std::uint64_t, int> macs;
  };

  static std::uint64_t MacKey(const MacBytes& mac);
  static std::uint32_t AddressKey(const Ipv4Octets& address);
  static Identity IdentityOf(const CameraRow& row);
  // The addresses a row is grouped under: its source and its configured IP.
  static std::vector<std::uint32_t> AddressKeys(const CameraRow& row);
  int NextCursorFrom(int index) const;
  // Tells rows `first` and after their positions, which have changed.
  void ReindexFrom(int first);
  // Adds `row` to, or removes it from, its groups; the rows whose flags may
  // have changed are added to `touched`.
  void Join(CameraRow& row, std::vector<CameraRow*>& touched);
  void Leave(CameraRow& row, std::vector<CameraRow*>& touched);
  // Works out the flags of the touched rows again and tells the view of each change.
  void Reflag(const std::vector<CameraRow*>& touched);
  HealthFlags FlagsOf(const CameraRow& row) const;
  static std::size_t FlagSlot(HealthFlag flag);
  void SetHealth(CameraRow& row, HealthFlags flags);
  // Shows or hides `row` by the filter, after its texts changed.
  void Refilter(CameraRow& row);
  void Show(CameraRow& row, bool shown);

  std::vector<std::unique_ptr<CameraRow>> m_rows;
  std::unordered_map<Identity, CameraRow*, IdentityHash> m_byIdentity;  // camera -> its row
  std::unordered_map<std::uint64_t, std::vector<CameraRow*>> m_byMac;   // in row order of joining
  std::unordered_map<std::uint32_t, Group> m_byAddress;
  std::array<int, std::size(kHealthFlags)> m_flagged{};  // rows carrying each flag, in kHealthFlags order
  TableObserver* m_observer = nullptr;
  std::string m_filter;
  std::string m_foldedFilter;  // as the rows are compared with it
  int m_shownCount = 0;
  int m_answeredCount = 0;
  std::uint64_t m_orderVersion = 0;
  std::function<bool(const CameraRow&, const CameraRow&)> m_order;  // where a new row goes; empty: the end
};

}  // namespace norvane
