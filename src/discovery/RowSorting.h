// Row order for a column sort. Addresses, ports and the MAC sort by their
// values in the record, so 192.168.1.20 lands before 192.168.1.100 where a text
// sort would swap them; firmware, user id and run time sort as text.
//
// A sort of the whole table makes each row's key once and compares keys, so
// that no comparison formats or copies anything; comparing two records
// directly goes through the same keys, so both give the same order.
#pragma once

#include <cstdint>
#include <string>

#include "discovery/CameraPacket.h"

namespace norvane {

// -1, 0 or 1 as `a` sorts before, with or after `b`: octet by octet, as numbers.
int CompareIpText(const Ipv4Octets& a, const Ipv4Octets& b);

// The run time as the sort sees it: the table's text, or "0000:00:00" for a
// camera that reported none.
std::string FormatRunTime(std::uint32_t seconds);

// What a row sorts by under one column: a text, compared byte by byte as
// unsigned, or a number. Which of the two a column uses is the column's.
struct SortKey {
  std::string text;
  std::uint64_t number = 0;
};

// The key of `record` under `column`; columns that do not sort give an empty
// key, as do the columns the record does not hold (Seen via, Last command, Flags).
SortKey MakeSortKey(const CameraPacket& record, int column);

// -1, 0 or 1 as the row with key `a` sorts before, with or after the row with
// key `b` under `column`, flipped for a descending sort.
int CompareSortKeys(const SortKey& a, const SortKey& b, int column, bool ascending);

// Where `a` goes relative to `b` under `column` (-1 before, 1 after, 0 tie),
// flipped for a descending sort. Columns that do not sort always tie.
int CompareRows(const CameraPacket& a, const CameraPacket& b, int column, bool ascending);

}  // namespace norvane
