#include "discovery/CameraTable.h"

#include <algorithm>
#include <utility>

#include "discovery/CameraText.h"
#include "discovery/RowFilter.h"

namespace norvane {

namespace {

// Where the row's reply arrived and, once the camera moved, where it answers from now.
std::string SeenViaCell(const CameraRow& row) {
  std::string text = SeenViaText(row.origin);
  if (row.move && row.move->confirmed) {
    text += (text.empty() ? "" : "; ") + std::string("moved to ") + FormatIpAddr(row.move->reply.origin.source);
  }
  return text;
}

}  // namespace

const ReplyOrigin& CurrentOrigin(const CameraRow& row) {
  // Returns a reference into the row, either to its own origin or to the one inside the move, so
  // it must not be kept across SetMove or the row's deletion.
  return row.move && row.move->confirmed ? row.move->reply.origin : row.origin;
}

const CameraPacket& CurrentRecord(const CameraRow& row) {
  return row.move && row.move->confirmed ? row.move->reply.record : row.packet;
}

std::uint64_t CameraTable::MacKey(const MacBytes& mac) {
  std::uint64_t key = 0;
  // The first byte ends up highest: 00:00:00:00:01:02 becomes 0x0102. Six bytes fill 48 of the 64
  // bits, so different addresses never share a key.
  for (std::uint8_t b : mac) key = (key << 8) | b;
  return key;
}

std::uint32_t CameraTable::AddressKey(const Ipv4Octets& address) {
  std::uint32_t key = 0;
  for (std::uint8_t b : address) key = (key << 8) | b;
  return key;
}

CameraTable::Identity CameraTable::IdentityOf(const CameraRow& row) {
  // Uses the row's original source even after a confirmed move, so the camera keeps its index
  // entry while it answers from elsewhere.
  return {MacKey(row.packet.Get(fields::macAddr)), AddressKey(row.origin.source)};
}

std::vector<std::uint32_t> CameraTable::AddressKeys(const CameraRow& row) {
  // 0.0.0.0 is no address: a camera without one shares nothing with another.
  std::vector<std::uint32_t> keys;
  const std::uint32_t source = AddressKey(row.origin.source);
  const std::uint32_t configured = AddressKey(row.packet.Get(fields::ipAddr));
  if (source != 0) keys.push_back(source);
  // A camera that answers from its configured address yields one key, not two; otherwise Join
  // would count the row twice in the same group.
  if (configured != 0 && configured != source) keys.push_back(configured);
  return keys;
}

void CameraTable::Join(CameraRow& row, std::vector<CameraRow*>& touched) {
  // The row itself is always reported, even when it joins no group, because its own flags may need
  // working out.
  touched.push_back(&row);
  if (!row.answered) return;  // a record that answered no search shares nothing with the cameras
  std::vector<CameraRow*>& clones = m_byMac[MacKey(row.packet.Get(fields::macAddr))];
  clones.push_back(&row);
  // The first clone's flag changes when the second arrives; later ones change only their own.
  if (clones.size() == 2) touched.push_back(clones.front());
  for (std::uint32_t key : AddressKeys(row)) {
    Group& group = m_byAddress[key];
    group.rows.push_back(&row);
    // The group counts as shared by distinct MAC addresses, not by rows. With macs {A: 2}, a row
    // of B makes it {A: 2, B: 1}: the size goes from 1 to 2, so all three rows are touched. A
    // third MAC changes nothing for the rows already there.
    const bool wasShared = group.macs.size() >= 2;
    ++group.macs[MacKey(row.packet.Get(fields::macAddr))];
    if (!wasShared && group.macs.size() >= 2) touched.insert(touched.end(), group.rows.begin(), group.rows.end());
  }
}

void CameraTable::Leave(CameraRow& row, std::vector<CameraRow*>& touched) {
  if (!row.answered) return;
  const std::uint64_t mac = MacKey(row.packet.Get(fields::macAddr));
  if (auto clones = m_byMac.find(mac); clones != m_byMac.end()) {
    // Erased before the size is looked at, so a size of 1 means the one row left has just stopped
    // being a duplicate.
    std::erase(clones->second, &row);
    if (clones->second.size() == 1) touched.push_back(clones->second.front());
    if (clones->second.empty()) m_byMac.erase(clones);
  }
  for (std::uint32_t key : AddressKeys(row)) {
    auto found = m_byAddress.find(key);
    if (found == m_byAddress.end()) continue;
    Group& group = found->second;
    std::erase(group.rows, &row);
    const bool wasShared = group.macs.size() >= 2;
    // The MAC goes only when its last row in the group does. From {A: 2, B: 1}, losing B leaves
    // one MAC and touches both rows of A; losing one A leaves the group shared and touches none.
    if (--group.macs[mac] == 0) group.macs.erase(mac);
    if (wasShared && group.macs.size() < 2) touched.insert(touched.end(), group.rows.begin(), group.rows.end());
    if (group.rows.empty()) m_byAddress.erase(found);
  }
}

HealthFlags CameraTable::FlagsOf(const CameraRow& row) const {
  HealthFlags flags;
  flags.Set(HealthFlag::kAddressMismatch, IsAddressMismatch(row.packet.Get(fields::ipAddr), row.origin));
  // An RTSP port of 0 may mean "off"; an HTTP port of 0 can take no upload.
  flags.Set(HealthFlag::kBadPort,
            IsBadPort(row.packet.Get(fields::httpPort)) || row.packet.Get(fields::rtspPort) > 65535u);
  // An unanswered row stands in no group, so it gets only the checks on its own record and origin
  // plus this flag. The duplicate and subnet flags stay off.
  if (!row.answered) {
    flags.Set(HealthFlag::kUnanswered, true);
    return flags;
  }
  const auto clones = m_byMac.find(MacKey(row.packet.Get(fields::macAddr)));
  flags.Set(HealthFlag::kDuplicateMac, clones != m_byMac.end() && clones->second.size() >= 2);
  bool sharedAddress = false;
  for (std::uint32_t key : AddressKeys(row)) {
    const auto group = m_byAddress.find(key);
    sharedAddress = sharedAddress || (group != m_byAddress.end() && group->second.macs.size() >= 2);
  }
  flags.Set(HealthFlag::kDuplicateIp, sharedAddress);
  flags.Set(HealthFlag::kSubnetMismatch,
            IsSubnetMismatch(row.packet.Get(fields::ipAddr), row.packet.Get(fields::netMask), row.origin));
  return flags;
}

void CameraTable::Reflag(const std::vector<CameraRow*>& touched) {
  for (CameraRow* row : touched) {
    const HealthFlags flags = FlagsOf(*row);
    std::string text = HealthText(flags);
    // Stored before the text comparison, so the counts are right even when the flag text turns out
    // the same.
    SetHealth(*row, flags);
    if (row->texts[COL_FLAGS] == text) continue;
    row->texts[COL_FLAGS] = std::move(text);
    Refilter(*row);
    // The view is told by position, so Reflag has to run after the rows have been reindexed. A row
    // that appears twice in the list is harmless: the second time its text already matches.
    const auto indexed = m_byIdentity.find(IdentityOf(*row));
    if (m_observer && indexed != m_byIdentity.end()) m_observer->CellChanged(indexed->second->position, COL_FLAGS);
  }
}

int CameraTable::AppendRow(const CameraPacket& packet, std::array<std::string, kColumnCount> texts, ReplyOrigin origin,
                           bool answered) {
  auto owned = std::make_unique<CameraRow>();
  owned->packet = packet;
  owned->texts = std::move(texts);
  owned->origin = std::move(origin);
  CameraRow& row = *owned;
  row.answered = answered;
  m_answeredCount += answered ? 1 : 0;
  row.texts[COL_SEEN_VIA] = SeenViaCell(row);
  std::vector<CameraRow*> touched;
  Join(row, touched);
  SetHealth(row, FlagsOf(row));
  row.texts[COL_FLAGS] = HealthText(row.health);
  row.searchText = FilterSearchText(row);
  row.shown = RowMatchesFoldedFilter(row, row.searchText, m_foldedFilter);
  m_shownCount += row.shown ? 1 : 0;
  // A binary search: the rows are in that order already (rows whose record
  // changed since may stand a little out of it, which only moves the place).
  const int index = !m_order ? RowCount()
                             : static_cast<int>(std::upper_bound(m_rows.begin(), m_rows.end(), row,
                                                                 [this](const CameraRow& a, const auto& b) {
                                                                   return m_order(a, *b);
                                                                 }) -
                                                m_rows.begin());
  if (index < RowCount()) ++m_orderVersion;  // rows after it move down
  if (m_observer) m_observer->BeginInsertRows(index, index);
  m_byIdentity[IdentityOf(row)] = &row;
  m_rows.insert(m_rows.begin() + index, std::move(owned));
  ReindexFrom(index);
  if (m_observer) m_observer->EndInsertRows();
  std::erase(touched, &row);
  Reflag(touched);
  return index;
}

CameraRow* CameraTable::FindByMac(const MacBytes& mac) {
  const int index = IndexOfMac(mac);
  return index < 0 ? nullptr : &Row(index);
}

int CameraTable::IndexOfMac(const MacBytes& mac) const {
  const std::vector<int> rows = RowsWithMac(mac);
  return rows.empty() ? -1 : rows.front();
}

int CameraTable::IndexOf(const MacBytes& mac, const Ipv4Octets& source) const {
  auto it = m_byIdentity.find({MacKey(mac), AddressKey(source)});
  return it == m_byIdentity.end() ? -1 : it->second->position;
}

int CameraTable::IndexOfCamera(const MacBytes& mac, const Ipv4Octets& source) const {
  if (const int own = IndexOf(mac, source); own >= 0 && Row(own).answered) return own;
  for (const int index : RowsWithMac(mac)) {
    if (CurrentOrigin(Row(index)).source == source) return index;
  }
  return -1;
}

std::vector<int> CameraTable::RowsWithMac(const MacBytes& mac) const {
  std::vector<int> rows;
  const auto clones = m_byMac.find(MacKey(mac));
  if (clones == m_byMac.end()) return rows;
  for (const CameraRow* row : clones->second) {
    // Positions are read through the identity index. Should two rows share an identity, both lead
    // to the same position, and the unique step below drops the repeat.
    if (auto indexed = m_byIdentity.find(IdentityOf(*row)); indexed != m_byIdentity.end()) {
      rows.push_back(indexed->second->position);
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool CameraTable::MacShared(const MacBytes& mac) const {
  const auto clones = m_byMac.find(MacKey(mac));
  return clones != m_byMac.end() && clones->second.size() >= 2 && RowsWithMac(mac).size() >= 2;
}

int CameraTable::CountFlagged(HealthFlag flag) const { return m_flagged[FlagSlot(flag)]; }

std::size_t CameraTable::FlagSlot(HealthFlag flag) {
  // The slot is the flag's place in kHealthFlags, so a flag must be listed there to have a
  // counter.
  return static_cast<std::size_t>(std::find(std::begin(kHealthFlags), std::end(kHealthFlags), flag) -
                                  std::begin(kHealthFlags));
}

void CameraTable::SetHealth(CameraRow& row, HealthFlags flags) {
  // The counts follow every change, so a status line can ask for them at any moment.
  for (HealthFlag flag : kHealthFlags) m_flagged[FlagSlot(flag)] += int{flags.Has(flag)} - int{row.health.Has(flag)};
  row.health = flags;
}

void CameraTable::ReindexFrom(int first) {
  for (int i = first; i < RowCount(); ++i) Row(i).position = i;
}

void CameraTable::DeleteRow(int index) {
  ++m_orderVersion;
  if (index < 0 || index >= RowCount()) return;
  if (m_observer) m_observer->BeginRemoveRows(index, index);
  const auto at = m_rows.begin() + index;
  std::vector<CameraRow*> touched;
  // All bookkeeping that reads the row comes before the erase below, which destroys it. Setting
  // empty health takes its flags out of the counts.
  Leave(**at, touched);
  SetHealth(**at, {});
  auto indexed = m_byIdentity.find(IdentityOf(**at));
  if (indexed != m_byIdentity.end() && indexed->second == at->get()) m_byIdentity.erase(indexed);
  std::erase(touched, at->get());
  m_shownCount -= (*at)->shown ? 1 : 0;
  m_answeredCount -= (*at)->answered ? 1 : 0;
  m_rows.erase(at);
  ReindexFrom(index);
  if (m_observer) m_observer->EndRemoveRows();
  Reflag(touched);
}

void CameraTable::DeleteAll() {
  ++m_orderVersion;
  if (m_observer) m_observer->BeginReset();
  m_rows.clear();
  // The indexes hold plain pointers into the rows just freed, so they must be emptied too. The
  // filter and the kept order survive for the rows listed next.
  m_byIdentity.clear();
  m_byMac.clear();
  m_byAddress.clear();
  m_flagged = {};
  m_shownCount = 0;
  m_answeredCount = 0;
  if (m_observer) m_observer->EndReset();
}

void CameraTable::SetText(int row, int column, std::string text) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) return;
  Row(row).texts[static_cast<std::size_t>(column)] = std::move(text);
  Refilter(Row(row));
  if (m_observer) m_observer->CellChanged(row, column);
}

void CameraTable::ReplaceRow(int index, const CameraPacket& packet, std::array<std::string, kColumnCount> texts,
                             const ReplyOrigin& origin) {
  if (index < 0 || index >= RowCount()) return;
  CameraRow& row = Row(index);
  std::vector<CameraRow*> touched;
  // The same camera: its MAC address and source stay, its configured address may not.
  Leave(row, touched);
  // Erased under the old record and entered again under the new one, as the key is computed from
  // the row's current contents.
  m_byIdentity.erase(IdentityOf(row));
  row.packet = packet;
  row.origin = origin;
  m_byIdentity[IdentityOf(row)] = &row;
  Join(row, touched);
  texts[COL_SEEN_VIA] = SeenViaCell(row);
  texts[COL_FLAGS] = row.texts[COL_FLAGS];  // the flags follow below
  std::array<bool, kColumnCount> changed{};
  for (int column = 0; column < kColumnCount; ++column) {
    std::string& text = texts[static_cast<std::size_t>(column)];
    // Texts are compared one by one and the view is told only after all are stored, so an observer
    // that reads the row sees no mix of old and new.
    if (row.texts[static_cast<std::size_t>(column)] == text) continue;
    row.texts[static_cast<std::size_t>(column)] = std::move(text);
    changed[static_cast<std::size_t>(column)] = true;
  }
  // Shown or hidden by its new texts before the view hears of them.
  Refilter(row);
  for (int column = 0; column < kColumnCount; ++column) {
    if (m_observer && changed[static_cast<std::size_t>(column)]) m_observer->CellChanged(index, column);
  }
  Reflag(touched);
}

void CameraTable::SetUnanswered(int index) {
  if (index < 0 || index >= RowCount() || !Row(index).answered) return;
  CameraRow& row = Row(index);
  std::vector<CameraRow*> touched;
  Leave(row, touched);
  row.answered = false;
  --m_answeredCount;
  touched.push_back(&row);
  Reflag(touched);
}

void CameraTable::SetMove(int index, std::optional<CameraMove> move) {
  if (index < 0 || index >= RowCount()) return;
  CameraRow& row = Row(index);
  row.move = move ? std::make_shared<const CameraMove>(std::move(*move)) : nullptr;
  std::string text = SeenViaCell(row);
  if (text == row.texts[COL_SEEN_VIA]) return;
  row.texts[COL_SEEN_VIA] = std::move(text);
  Refilter(row);
  if (m_observer) m_observer->CellChanged(index, COL_SEEN_VIA);
}

void CameraTable::Sort(const std::function<bool(const CameraRow&, const CameraRow&)>& less) {
  ++m_orderVersion;
  if (m_observer) m_observer->BeginReset();
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
  // The indexes need no rebuilding after a sort, since they point at rows and not at places.
  ReindexFrom(0);
  if (m_observer) m_observer->EndReset();
}

void CameraTable::SelectOnly(const std::function<bool(const CameraRow&)>& pick) {
  // A reset tells the views that selection flags changed with nothing else.
  if (m_observer) m_observer->BeginReset();
  // Hidden rows are deselected without calling pick.
  for (const auto& row : m_rows) row->selected = row->shown && pick(*row);
  if (m_observer) m_observer->EndReset();
}

void CameraTable::SetFilter(std::string_view text) {
  if (text == m_filter) return;
  std::string folded = FoldFilterCase(text);
  // A key typed or taken back: a row without the shorter text cannot hold the
  // longer one, so a longer filter tests only the rows shown now and a
  // shorter one only the rows hidden now; the others stay as they are.
  const bool longer = !m_foldedFilter.empty() && folded.find(m_foldedFilter) != std::string::npos;
  const bool shorter = !folded.empty() && m_foldedFilter.find(folded) != std::string::npos;
  m_filter = text;
  m_foldedFilter = std::move(folded);
  for (const auto& row : m_rows) {
    if ((longer && !row->shown) || (shorter && row->shown)) continue;
    Show(*row, RowMatchesFoldedFilter(*row, row->searchText, m_foldedFilter));
  }
  if (m_observer) m_observer->FilterChanged();
}

void CameraTable::Refilter(CameraRow& row) {
  row.searchText = FilterSearchText(row);
  Show(row, RowMatchesFoldedFilter(row, row.searchText, m_foldedFilter));
}

void CameraTable::Show(CameraRow& row, bool shown) {
  if (!shown) row.selected = false;
  if (shown == row.shown) return;
  row.shown = shown;
  m_shownCount += shown ? 1 : -1;
}

int CameraTable::SelectedCount() const {
  return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row->selected; }));
}

int CameraTable::NextCursorFrom(int index) const {
  for (int i = index; i < RowCount(); ++i) {
    if (Row(i).selected) return i + 1;
  }
  return 0;
}

int CameraTable::NextSelected(int& cursor) const {
  const int row = cursor - 1;
  // With rows 2 and 5 selected the walk starts at cursor 3, returns 2 and sets 6, then returns 5
  // and sets 0. Calling again with 0 would return -1, so callers stop there.
  cursor = NextCursorFrom(row + 1);
  return row;
}

}  // namespace norvane
