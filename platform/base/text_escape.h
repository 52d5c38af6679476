#pragma once
// Values written into the text files the system exports: a quoted CSV value and XML element text.

#include <string>
#include <string_view>

namespace ptl {

// The value between double quotes, a double quote inside doubled.
std::string quoteCsv(std::string_view value);

// Element text: the five markup characters as entities, line breaks and tabs as character
// references (so a value never splits its element's line), other control characters, which XML
// 1.0 cannot hold at all, as blanks.
std::string escapeXml(std::string_view value);
// The text escapeXml wrote, read back in one pass from left to right ("&amp;lt;" gives "&lt;").
std::string unescapeXml(std::string_view text);

} // namespace ptl
