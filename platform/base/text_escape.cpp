/*
 * Turns values into quoted CSV fields and XML element text, and reads that XML text back.
 * escapeXml and unescapeXml form a pair: unescaping what escapeXml wrote gives the value again,
 * except that control characters below 0x20 other than CR, LF and tab come back as blanks.
 */
#include "platform/base/text_escape.h"

#include <utility>

namespace ptl {

std::string quoteCsv(std::string_view value) {
  std::string r = "\"";
  r.reserve(value.size() + 2);
  for (char c : value) {
    // A quote inside is doubled, so Camp "K1" is written "Camp ""K1""".
    if (c == '"')
      r += '"';
    r += c;
  }
  return r + '"';
}

std::string escapeXml(std::string_view v) {
  std::string r;
  r.reserve(v.size());
  for (char c : v) {
    switch (c) {
    case '&':
      r += "&amp;";
      break;
    case '<':
      r += "&lt;";
      break;
    case '>':
      r += "&gt;";
      break;
    case '"':
      r += "&quot;";
      break;
    case '\'':
      r += "&apos;";
      break;
    case '\r':
      r += "&#13;";
      break;
    case '\n':
      r += "&#10;";
      break;
    case '\t':
      r += "&#9;";
      break;
    default:
      // Other control characters cannot stand in an XML 1.0 document, not even as references.
      r += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return r;
}

std::string unescapeXml(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'},   {"&lt;", '<'},   {"&gt;", '>'},   {"&quot;", '"'},
      {"&apos;", '\''}, {"&#13;", '\r'}, {"&#10;", '\n'}, {"&#9;", '\t'},
  };
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    bool decoded = false;
    if (s[i] == '&') {
      for (auto [entity, c] : kEntities) {
        // Entities are tried only at an ampersand, and a match consumes all of it. In "&amp;lt;",
        // "&amp;" gives "&" and "lt;" is then copied as plain text, never decoded twice.
        if (s.substr(i, entity.size()) == entity) {
          r += c;
          i += entity.size();
          decoded = true;
          break;
        }
      }
    }
    if (!decoded)
      r += s[i++];
  }
  return r;
}

} // namespace ptl
