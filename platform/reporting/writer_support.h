#pragma once
// What the document writers share: a target written through a temporary file beside it, the
// printed lines of a document, and texts made safe for the XML inside Office documents.

#include "platform/base/replacing_file.h"
#include "platform/reporting/document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ptl::reporting::detail {

// "The document <path> could not be written: <why>."
std::string notWritten(const std::string& path, const std::string& why);

// A document is written to a temporary file in the target's folder and renamed over the target
// once it is whole and on the disk (ReplacingFile), so a reader never sees half a document, a
// failed write leaves nothing, and a read-only target is never replaced.
class OutputFile {
public:
  explicit OutputFile(std::string target) : m_file(std::move(target)) {}

  // Creates the temporary file (empty). A failure's text names the target.
  Attempt create();
  const std::string& temporaryPath() const { return m_file.temporaryPath(); }
  // Writes a document made in memory to the temporary file. A failure's text names the target
  // and gives the system's reason.
  Attempt write(std::string_view bytes);
  // Renames the temporary file to the target. A failure's text names the target.
  Attempt commit();
  // A failure while writing, its text naming the target.
  Attempt failed(const std::string& why) const {
    return Attempt::failedWith(notWritten(m_file.target(), why));
  }
  // The same for a library that failed on a call to the system (`systemError`, its errno, not
  // 0): the system's reason in its own words rather than the library's.
  Attempt failed(const std::string& why, int systemError) const;

private:
  ReplacingFile m_file;
};

// One printed line: the text items of one `line` on one page, in the order of their x; or a
// horizontal rule across the page (no items).
struct PrintedLine {
  int page = 0;
  std::vector<const Item*> items;
  const Item* rule = nullptr;
};

// The page band a printed line comes from (Item::part): a line is of one band or of none.
inline Item::Part partOf(const PrintedLine& line) {
  return line.items.empty() ? Item::Part::Body : line.items.front()->part;
}

// The printed lines of page `index` that show any text or hold a value, in the order they were
// printed: by their line number, and items without one (line -1) by their place down the page.
// Items with neither text nor value are left out. With `rules`, the page's horizontal rules
// stand among them where they were drawn. The lines point into the page.
std::vector<PrintedLine> printedLines(const Page& page, int index, bool rules = false);

// The text as valid UTF-8: bytes that are not part of a UTF-8 sequence are read as Latin-1.
std::string validUtf8(std::string_view text);
// Appends `text` as valid UTF-8 (as above), escaped for XML character data and attribute values;
// control characters (tab and line ends too: a printed text is one line) become spaces.
void appendXmlEscaped(std::string& out, std::string_view text);

// `text` without blanks at its start and end.
std::string_view trimmedView(std::string_view text);

// The Excel writer (render.h) with sheets of `rowsASheet` rows at most: Excel's 1,048,576 there.
Attempt writeXlsx(const Document& doc, const std::string& path, std::uint32_t rowsASheet);

// The places of a number picture ("n-15.2" has 2), 0 for any other picture.
int picturePlaces(const std::string& format);

} // namespace ptl::reporting::detail
