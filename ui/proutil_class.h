#pragma once
// PROUTILCLASS, the data library's utility class: CRC-32 checksums of memory, text, names and
// files (checksums.cpp), and two small text helpers (text_helpers.cpp). The method names are in
// capitals because the rest of the application refers to them that way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class UserPort;

class PROUTILCLASS {
public:
  // `port` shows the messages; null drops them.
  explicit PROUTILCLASS(UserPort* port = nullptr) : m_port(port) {}

  void INIT() {}
  void KILL() {}

  // One CRC-32 step of `byte` (its low 8 bits) on the running value.
  static int32_t CALCCRC(int32_t byte, int32_t running);

  // The standard (zip) CRC-32 of the bytes.
  static int32_t CRC32BYTE(std::span<const std::byte> bytes);
  static int32_t CRC32BYTE(const void* data, std::size_t size);

  // CRC-32 of the text without its trailing spaces; a blank text gives 0.
  static int32_t CRC32STR(std::string_view text);

  // CRC-32 over a record file: each time readNext() reports a record read into `buffer`, the whole
  // buffer is fed in.
  static int32_t CRC32FILERECORDS(const std::function<bool()>& readNext,
                                  std::span<const std::byte> buffer);

  // Feeds the file's bytes into `running`. A file that cannot be opened is reported and leaves
  // `running` unchanged.
  void CALCFILECRC32(const std::string& name, uint32_t& running);

  // CRC-32 of a file's content; 0 (after a message) when it cannot be opened.
  int32_t CRC32FILE(const std::string& name);

  // One CRC-32 over the contents of every file matching the patterns, in listing order. Patterns
  // are separated by "," or else ";" or else "|" or else a space.
  int32_t CRC32WILDFILES(const std::string& patterns);

  // CRC-32 of the name's letters, reversed and upper-cased, in a 64-character space-filled buffer.
  static int32_t NAMECRC(std::string_view name);

  // Splits `text` (without trailing spaces) at every `separator` into `list`.
  static void EXTRACTFIELDSTOQ(std::string_view separator, std::string_view text,
                               std::vector<std::string>& list);

  // Ends a non-blank path with "/".
  static void ADDSLASHTOPATH(std::string& path);

private:
  UserPort* m_port;
};

} // namespace ptl
