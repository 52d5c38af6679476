/*
 * Computes 32-bit cyclic redundancy checks over byte blocks, strings, record streams, files, files
 * matched by wildcard patterns and letter-only names, all through one lookup table. Each whole
 * checksum starts a running value at kCrcStart, feeds bytes through crcStep and XORs kCrcStart
 * back in at the end. CALCFILECRC32 alone updates a running value the caller holds, which lets
 * CRC32WILDFILES chain the matched files into one checksum. Results come back as int32_t with the
 * same bits.
 */
#include "ui/proutil_class.h"

#include "platform/base/fixed_string.h"
#include "platform/base/store_files.h"
#include "platform/framework/user_port.h"
#include "ui/wild_files.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace ptl {

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr uint32_t kCrcStart = 0xFFFFFFFFu;
// The block size changes only how often read is called, not the result.
constexpr std::size_t kFileBlock = 32768;
// NAMECRC always hashes exactly this many bytes.
constexpr std::size_t kNameCrcWidth = 64;

// Built once for the whole process; a function-local static makes the first use thread-safe.
const std::array<uint32_t, 256>& crcTable() {
  // Entry k is k put through eight shift-and-XOR rounds, lowest bit first, so crcStep handles a
  // whole byte with one lookup.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t k = 0; k < 256; ++k) {
      uint32_t c = k;
      for (int round = 0; round < 8; ++round)
        c = (c & 1u) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
      t[k] = c;
    }
    return t;
  }();
  return table;
}

uint32_t crcStep(uint32_t running, uint8_t byte) {
  // The low byte of running XOR the input picks the entry, and the other 24 bits shift down into
  // it.
  return (running >> 8) ^ crcTable()[(running ^ byte) & 0xFFu];
}

uint32_t feed(uint32_t running, const std::byte* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    running = crcStep(running, static_cast<uint8_t>(data[i]));
  return running;
}

// Keeps the bits, so 0xFFFFFFFF comes back as -1.
int32_t asSigned(uint32_t v) {
  return static_cast<int32_t>(v);
}

} // namespace

// One step with no start or final XOR: the caller seeds running and finishes it. Only the low 8
// bits of byte count, so 0x141 acts as 0x41.
int32_t PROUTILCLASS::CALCCRC(int32_t byte, int32_t running) {
  return asSigned(crcStep(static_cast<uint32_t>(running), static_cast<uint8_t>(byte & 0xFF)));
}

int32_t PROUTILCLASS::CRC32BYTE(std::span<const std::byte> bytes) {
  return asSigned(feed(kCrcStart, bytes.data(), bytes.size()) ^ kCrcStart);
}

int32_t PROUTILCLASS::CRC32BYTE(const void* data, std::size_t size) {
  return CRC32BYTE(std::span<const std::byte>(static_cast<const std::byte*>(data), size));
}

int32_t PROUTILCLASS::CRC32STR(std::string_view text) {
  text = clipped(text);
  // Text that clips to nothing returns 0 at once, the same value zero bytes would give.
  if (text.empty()) return 0;
  return CRC32BYTE(text.data(), text.size());
}

int32_t PROUTILCLASS::CRC32FILERECORDS(const std::function<bool()>& readNext,
                                       std::span<const std::byte> buffer) {
  uint32_t running = kCrcStart;
  // Each true from readNext feeds the whole buffer, so readNext must refill that same span.
  while (readNext())
    running = feed(running, buffer.data(), buffer.size());
  return asSigned(running ^ kCrcStart);
}

void PROUTILCLASS::CALCFILECRC32(const std::string& name, uint32_t& running) {
  // Names arrive from fixed-width fields padded with spaces.
  const std::string path(clipped(name));
  const GatedFile file = GatedFile::open(path, O_RDONLY);
  // A refusal or a failed open shows a message and leaves running untouched, so that file adds
  // nothing to a chained checksum.
  if (!file.refusal().empty()) {
    if (m_port)
      m_port->message(file.refusal(), "CalcFileCrc32", Icon::Exclamation, ButtonOk, ButtonOk);
    return;
  }
  if (!file.isOpen()) {
    if (m_port)
      m_port->message("Open " + path + "|" + std::strerror(file.error()), "CalcFileCrc32",
                      Icon::Exclamation, ButtonOk, ButtonOk);
    return;
  }
  const int fd = file.fd();
  std::vector<std::byte> block(kFileBlock);
  uint32_t value = running;
  for (;;) {
    ssize_t got = ::read(fd, block.data(), block.size());
    // An interrupted read is retried; end of file or any other failure ends the loop, and running
    // keeps the value over the bytes read so far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    value = feed(value, block.data(), static_cast<std::size_t>(got));
  }
  running = value;
}

int32_t PROUTILCLASS::CRC32FILE(const std::string& name) {
  uint32_t running = kCrcStart;
  CALCFILECRC32(name, running);
  return asSigned(running ^ kCrcStart);
}

int32_t PROUTILCLASS::CRC32WILDFILES(const std::string& patterns) {
  uint32_t running = kCrcStart;
  // Files are fed in the order listWildFiles returns them, and that order changes the result.
  for (const WildFileEntry& entry : listWildFiles(patterns))
    CALCFILECRC32(entry.FULLNAME, running);
  return asSigned(running ^ kCrcStart);
}

// Walks the name from its end, uppercases it and keeps letters only, then hashes them padded with
// spaces to kNameCrcWidth. For example, "ab-1c" becomes "CBA" plus 61 spaces, and an empty name
// becomes 64 spaces.
int32_t PROUTILCLASS::NAMECRC(std::string_view name) {
  std::array<char, kNameCrcWidth> buffer;
  buffer.fill(' ');
  std::size_t used = 0;
  for (auto it = name.rbegin(); it != name.rend() && used < kNameCrcWidth; ++it) {
    const char c = (*it >= 'a' && *it <= 'z') ? static_cast<char>(*it - 'a' + 'A') : *it;
    if (c >= 'A' && c <= 'Z') buffer[used++] = c;
  }
  return CRC32BYTE(buffer.data(), buffer.size());
}

} // namespace ptl
