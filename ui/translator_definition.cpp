/*
 * Packs a window's control list into one definition of kDefinitionSize bytes, reads it back, and
 * handles the "~" header lists of list controls. A definition starts with a 10-byte header holding
 * the entry count, the bytes used and a checksum. Next comes one 4-byte index slot per entry,
 * holding the entry's 1-based position and its length. Then come the entries themselves: number
 * and type as two-byte little-endian values, three length bytes, then text, message and tip back
 * to back; unused bytes stay spaces. packDefinition writes this layout, definitionIntact checks
 * its checksum and unpackDefinition reads it. remapLanguage carries translations across a
 * redesign.
 */
#include "ui/translator_definition.h"

#include "platform/base/fixed_string.h"
#include "ui/proutil_class.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ptl {

namespace {

constexpr std::size_t kHeaderBytes = 10; // count, bytes used, checksum
constexpr std::size_t kEntryFixed = 7;   // number, type, three lengths
constexpr std::size_t kMaxPart = 255;
// The three parts of an entry may take at most 384 bytes together. Each part is at most 255 bytes,
// so its length fits in one length byte.
constexpr std::size_t kMaxParts = 384;

// Writes the low byte first. A negative value such as menu number -1 is stored as 0xFFFF, and
// getShort sign-extends it back to -1.
void putShort(std::string& buf, std::size_t at, std::int32_t v) {
  auto u = static_cast<std::uint16_t>(v);
  buf[at] = static_cast<char>(u & 0xFF);
  buf[at + 1] = static_cast<char>(u >> 8);
}
void putLong(std::string& buf, std::size_t at, std::int64_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i)
    buf[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
std::int16_t getShort(std::string_view buf, std::size_t at) {
  auto lo = static_cast<unsigned char>(buf[at]);
  auto hi = static_cast<unsigned char>(buf[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

std::int32_t getLong(std::string_view buf, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i)
    u = (u << 8) | static_cast<unsigned char>(buf[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(u);
}

std::string clip(std::string_view s) {
  return std::string(clipped(s));
}

} // namespace

bool isListType(LONG type) {
  return type == kTypeList || type == kTypeCombo || type == kTypeDropList || type == kTypeDropCombo;
}

// Uses a binary search, so types must be in ascending order of type. Returns null for a type that
// is not listed.
const ControlTypeEntry* findControlType(const ControlTypeList& types, LONG type) {
  auto it = std::lower_bound(types.begin(), types.end(), type,
                             [](const ControlTypeEntry& e, LONG t) { return e.type < t; });
  return it != types.end() && it->type == type ? &*it : nullptr;
}

std::string cutText(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, fitUtf8(text, width)));
}

std::string fixedText(std::string_view text, std::size_t width) {
  std::string s = cutText(text, width);
  s.resize(width, ' ');
  return s;
}

// The index is reserved for all n entries up front. With 3 entries it fills bytes 10 to 21, and
// the first entry starts at 1-based position 23. An entry with text "OK" and no message or tip
// takes 7 + 2 = 9 bytes, so the next entry starts at 32.
std::string packDefinition(const ControlList& list, std::vector<Notice>* notices) {
  std::string buf(kDefinitionSize, ' ');
  const std::size_t n = list.size();
  std::size_t pos = 4 * n + kHeaderBytes + 1; // 1-based, after the index
  std::size_t stored = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ControlEntry& e = list[i];
    const std::string text = clip(e.TEKS), msg = clip(e.BDS), tip = clip(e.TIP);
    // Tip first, then message, then text give way when the parts are too long together.
    std::string t = cutText(text, kMaxPart);
    // Worked budget for ASCII text: text 200, message 200 and tip 50 bytes give t = 200, m cut to
    // 184, and p cut to 0, because 200 + 184 already reaches 384. Since t + m never exceeds 384,
    // the subtraction cannot wrap.
    std::string m = cutText(msg, std::min(kMaxPart, kMaxParts - t.size()));
    std::string p = cutText(tip, std::min(kMaxPart, kMaxParts - t.size() - m.size()));
    const std::string parts = t + m + p;
    // The check uses the uncut sizes, so the notice shows both the original parts and the ones
    // stored.
    if (text.size() > kMaxPart || msg.size() > kMaxPart || tip.size() > kMaxPart ||
        text.size() + msg.size() + tip.size() > kMaxParts) {
      if (notices)
        notices->push_back({std::to_string(e.NO) + ": " + std::to_string(e.TIPE) + "|" +
                                std::to_string(text.size()) + ": " + text + "|" +
                                std::to_string(msg.size()) + ": " + msg + "|" +
                                std::to_string(tip.size()) + ": " + tip + "|" +
                                std::to_string(parts.size()) + ": " + parts,
                            "Veld te lank: " + std::to_string(i + 1)});
    }
    const std::size_t len = kEntryFixed + parts.size();
    // An entry that would run past the buffer ends packing. Later entries are neither stored nor
    // indexed, and their reserved index slots stay spaces.
    if (pos - 1 + len > kDefinitionSize) {
      if (notices)
        notices->push_back({"Pos: " + std::to_string(pos) + " : " + std::to_string(pos + len - 1),
                            "Buffer >" + std::to_string(kDefinitionSize)});
      break;
    }
    const std::size_t slot = kHeaderBytes + 4 * i;
    putShort(buf, slot, static_cast<std::int32_t>(pos));
    putShort(buf, slot + 2, static_cast<std::int32_t>(len));
    const std::size_t at = pos - 1;
    putShort(buf, at, e.NO);
    putShort(buf, at + 2, e.TIPE);
    buf[at + 4] = static_cast<char>(t.size());
    buf[at + 5] = static_cast<char>(m.size());
    buf[at + 6] = static_cast<char>(p.size());
    std::memcpy(buf.data() + at + kEntryFixed, parts.data(), parts.size());
    pos += len;
    ++stored;
  }
  // The count and index describe only the entries that lie inside the buffer.
  putShort(buf, 0, static_cast<std::int32_t>(stored));
  // Bytes used is pos - 1: the count of bytes up to and including the last stored entry.
  putLong(buf, 2, static_cast<std::int64_t>(pos - 1));
  // The checksum is taken while its own four bytes are still spaces.
  putLong(buf, 6, PROUTILCLASS::CRC32STR(buf));
  return buf;
}

// A shorter input is padded with spaces, as packing did, so a definition that lost its trailing
// spaces still gives the same checksum.
bool definitionIntact(std::string_view definition) {
  std::string buf(definition.substr(0, kDefinitionSize));
  buf.resize(kDefinitionSize, ' ');
  const std::int32_t stored = getLong(buf, 6);
  // The checksum was taken while its own four bytes were spaces.
  std::fill(buf.begin() + 6, buf.begin() + 10, ' ');
  return PROUTILCLASS::CRC32STR(buf) == stored;
}

ControlList unpackDefinition(std::string_view definition) {
  std::string buf(definition.substr(0, kDefinitionSize));
  buf.resize(kDefinitionSize, ' ');
  ControlList list;
  const int n = getShort(buf, 0);
  for (int i = 0; i < n; ++i) {
    const std::size_t slot = kHeaderBytes + 4 * static_cast<std::size_t>(i);
    if (slot + 4 > buf.size())
      break;
    const int pos = getShort(buf, slot);
    const int len = getShort(buf, slot + 2);
    // Slots that point before the buffer, are shorter than the fixed part, or run past the end are
    // skipped; the read does not stop.
    if (pos < 1 || len < static_cast<int>(kEntryFixed) ||
        static_cast<std::size_t>(pos - 1 + len) > buf.size())
      continue;
    const std::size_t at = static_cast<std::size_t>(pos - 1);
    ControlEntry e;
    e.NO = getShort(buf, at);
    e.TIPE = getShort(buf, at + 2);
    std::size_t tl = static_cast<unsigned char>(buf[at + 4]);
    std::size_t ml = static_cast<unsigned char>(buf[at + 5]);
    std::size_t pl = static_cast<unsigned char>(buf[at + 6]);
    std::string_view parts = std::string_view(buf).substr(at + kEntryFixed, len - kEntryFixed);
    e.TEKS = std::string(parts.substr(0, tl));
    // The length bytes are not relied on: substr clamps a length that is too long, and min keeps
    // each start within parts, where substr would throw.
    e.BDS = std::string(parts.substr(std::min(tl, parts.size()), ml));
    e.TIP = std::string(parts.substr(std::min(tl + ml, parts.size()), pl));
    list.push_back(std::move(e));
  }
  return list;
}

// Reads pairs of "~". "~A~~B~" gives A and B, while "~A~B~" gives only A: its second "~" closes
// the first header, and its third "~" has no partner.
std::vector<std::string> formatHeaders(std::string_view format) {
  std::vector<std::string> headers;
  std::size_t from = 0;
  while (true) {
    std::size_t open = format.find('~', from);
    if (open == std::string_view::npos)
      break;
    std::size_t close = format.find('~', open + 1);
    if (close == std::string_view::npos)
      break;
    headers.emplace_back(format.substr(open + 1, close - open - 1));
    from = close + 1;
  }
  return headers;
}

// A format holds one "~h~" pair per header; the list joins headers with single "~", so
// "~Name~~Age~" becomes "~Name~Age~". An empty format gives "~". The final "~" is left off only
// when the list already fills width.
std::string headerList(std::string_view format, std::size_t width) {
  std::string list;
  for (const std::string& h : formatHeaders(format)) {
    if (list.size() + 1 + h.size() > width)
      break;
    list += '~';
    list += h;
  }
  if (list.size() < width)
    list += '~';
  return list;
}

// Consecutive "~" bound the headers, each "~" closing one header and opening the next. So
// "~Name~Age~" gives Name and Age, and any text before the first "~" is ignored.
std::vector<std::string> splitHeaders(std::string_view list) {
  std::vector<std::string> headers;
  std::size_t open = list.find('~');
  while (open != std::string_view::npos) {
    std::size_t close = list.find('~', open + 1);
    if (close == std::string_view::npos)
      break;
    headers.push_back(cutText(list.substr(open + 1, close - open - 1), kHeaderWidth));
    open = close;
  }
  return headers;
}

// Fills the live format's header pairs in order: "~Name~~Age~" with Nom and Jaar gives
// "~Nom~~Jaar~". Supplied headers beyond the live pairs are dropped, and live headers beyond the
// supplied ones stay. The rest of the format, from the last replaced closing "~" on, is clipped,
// and the result is cut to kTextWidth.
std::string rebuildFormat(std::string_view live, const std::vector<std::string>& headers) {
  std::string out;
  std::size_t copied = 0; // where copying resumes in the live format
  std::size_t search = 0; // where the next opening "~" is looked for
  for (const std::string& h : headers) {
    std::size_t open = live.find('~', search);
    if (open == std::string_view::npos)
      break;
    std::size_t close = live.find('~', open + 1);
    if (close == std::string_view::npos)
      break;
    out.append(live.substr(copied, open + 1 - copied));
    out.append(clipped(h));
    // copied stops at the closing "~", so that "~" is copied along with what follows it. search
    // starts after it to find the next pair.
    copied = close;
    search = close + 1;
  }
  out.append(clipped(live.substr(copied)));
  return cutText(out, kTextWidth);
}

ControlList remapLanguage(const ControlList& oldDesign, const ControlList& newDesign,
                          const ControlList& oldTranslated, const ControlTypeList& types) {
  ControlList result;
  result.reserve(newDesign.size());
  for (const ControlEntry& n : newDesign) {
    ControlEntry e = n;
    if (const ControlTypeEntry* t = findControlType(types, n.TIPE)) {
      // The first of text, message and tip that may be translated and is not blank names the
      // control across the two designs.
      std::string ControlEntry::*field = nullptr;
      if (t->text && !clipped(n.TEKS).empty())
        field = &ControlEntry::TEKS;
      else if (t->message && !clipped(n.BDS).empty())
        field = &ControlEntry::BDS;
      else if (t->tip && !clipped(n.TIP).empty())
        field = &ControlEntry::TIP;
      if (field) {
        // When several old entries of the same type have an equal clipped key, the first one wins.
        // Its number then picks the translated entry; when no translated entry has that number,
        // the design texts stay.
        auto old = std::find_if(oldDesign.begin(), oldDesign.end(), [&](const ControlEntry& o) {
          return o.TIPE == n.TIPE && clipped(o.*field) == clipped(n.*field);
        });
        if (old != oldDesign.end()) {
          auto tr = std::find_if(oldTranslated.begin(), oldTranslated.end(),
                                 [&](const ControlEntry& o) { return o.NO == old->NO; });
          if (tr != oldTranslated.end()) {
            e.TEKS = tr->TEKS;
            e.BDS = tr->BDS;
            e.TIP = tr->TIP;
          }
        }
      }
    }
    result.push_back(std::move(e));
  }
  return result;
}

std::string packSingleText(std::string_view text) {
  // The text is cut to 255 bytes, so its length fits in byte 0.
  std::string t = cutText(clipped(text), kSingleTextWidth);
  std::string buf(kDefinitionSize, ' ');
  buf[0] = static_cast<char>(t.size());
  std::memcpy(buf.data() + 1, t.data(), t.size());
  return buf;
}

std::string singleTextOf(std::string_view definition) {
  std::string buf(definition.substr(0, kDefinitionSize));
  buf.resize(kDefinitionSize, ' ');
  // The length byte is ignored: packing "Yes" gives back "Yes" followed by 252 spaces.
  return buf.substr(1, kSingleTextWidth);
}

} // namespace ptl
