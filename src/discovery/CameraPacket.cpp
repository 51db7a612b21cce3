/*
 * Turns typed field descriptors into reads and writes on the record's raw bytes, and builds or
 * vets whole records on top of them. A search goes out from BuildSearchRequest; what comes back
 * passes AcceptDatagram for its length, then IsValidReply for its opcode and magic. MakeCommand
 * then reuses the accepted reply as the command. Multi-byte numbers travel high byte first,
 * whatever the host's byte order.
 */
#include "discovery/CameraPacket.h"

#include <algorithm>
#include <cstring>

namespace norvane {

std::uint32_t CameraPacket::Get(U32BeField f) const {
  const auto* p = &bytes[f.offset];
  // Assembled byte by byte, so an odd offset such as 221 for flags needs no aligned load. Port
  // 8080 is 00 00 1F 90 on the wire.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

void CameraPacket::Set(U32BeField f, std::uint32_t value) {
  auto* p = &bytes[f.offset];
  p[0] = static_cast<std::uint8_t>(value >> 24);
  p[1] = static_cast<std::uint8_t>(value >> 16);
  p[2] = static_cast<std::uint8_t>(value >> 8);
  p[3] = static_cast<std::uint8_t>(value);
}

Ipv4Octets CameraPacket::Get(Ipv4Field f) const {
  Ipv4Octets out{};
  std::copy_n(bytes.begin() + f.offset, out.size(), out.begin());
  return out;
}

void CameraPacket::Set(Ipv4Field f, const Ipv4Octets& value) {
  std::copy(value.begin(), value.end(), bytes.begin() + f.offset);
}

MacBytes CameraPacket::Get(MacField f) const {
  MacBytes out{};
  std::copy_n(bytes.begin() + f.offset, out.size(), out.begin());
  return out;
}

void CameraPacket::Set(MacField f, const MacBytes& value) {
  std::copy(value.begin(), value.end(), bytes.begin() + f.offset);
}

std::string CameraPacket::Get(TextField f) const {
  const auto* begin = reinterpret_cast<const char*>(&bytes[f.offset]);
  return std::string(begin, strnlen(begin, f.size));
}

void CameraPacket::Set(TextField f, std::string_view text) {
  const std::size_t n = std::min(text.size(), f.size);
  // Cleared first, so a shorter text leaves no tail of a longer one. A text that fills the field
  // has no closing NUL, which Get allows for.
  std::fill_n(bytes.begin() + f.offset, f.size, std::uint8_t{0});
  std::memcpy(&bytes[f.offset], text.data(), n);
}

void CameraPacket::SetFlag(std::uint32_t flag, bool on) {
  const std::uint32_t value = Get(fields::flags);
  Set(fields::flags, on ? (value | flag) : (value & ~flag));
}

CameraPacket BuildSearchRequest(std::uint32_t tickCount) {
  CameraPacket request;
  request.Set(fields::opcode, OPC_SEARCH);
  request.Set(fields::searchTick, tickCount);
  request.Set(fields::magic, CAMERA_MAGIC);
  return request;
}

std::optional<CameraPacket> AcceptDatagram(std::span<const std::uint8_t> datagram) {
  if (datagram.size() != CAMERA_PACKET_SIZE && datagram.size() != CAMERA_PACKET_SHORT_SIZE) {
    return std::nullopt;
  }
  CameraPacket record;
  // The length check above keeps this copy in bounds. With 231 bytes the last four, runTime, stay
  // zero.
  std::copy(datagram.begin(), datagram.end(), record.bytes.begin());
  return record;
}

bool IsValidReply(const CameraPacket& record) {
  return record.opcode() == OPC_SEARCH_REPLY && record.Get(fields::magic) == CAMERA_MAGIC;
}

bool IsSettingsCommand(std::uint8_t opcode) {
  return opcode == OPC_SET_IP || opcode == OPC_SET_MAC || opcode == OPC_SET_AUTO_IP || opcode == OPC_SET_DHCP;
}

void MakeCommand(CameraPacket& record, std::uint8_t opcode) {
  record.Set(fields::opcode, opcode);
  if (IsSettingsCommand(opcode)) record.Set(fields::opFlag, 1);
}

}  // namespace norvane
