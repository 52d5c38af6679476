#pragma once
// The outputs of a laid-out report. The preview and the printer draw a page through one painter
// path; the PDF writer writes the same pages, every text placed by the same rules (placement.h);
// Excel and Word are written from the same items. A writer writes to a temporary
// file beside `path` and renames it at the end, so a failed write leaves no partial document;
// a failure's text says what went wrong.

#include "platform/base/attempt.h"
#include "platform/reporting/document.h"

#include <string>

class QPainter;
class QPagedPaintDevice;

namespace ptl::reporting {

// Draws page `index` of `doc` on `painter`, whose device is `dotsPerInch` dots to the inch, with
// the page's top left corner at the painter's origin.
void paintPage(QPainter& painter, const Document& doc, int index, double dotsPerInch);

// Draws pages `first` to `last` (from 0; every page by default) on a paged device (a printer, a
// PDF writer), one device page a page, each with its own page number. The device is given the
// document's paper size and orientation first; its margins stay, and the pages are drawn from
// the paper's corner whatever they are. Returns false when the device could not be painted on.
bool paintDocument(QPagedPaintDevice& device, const Document& doc, int first = 0, int last = -1);

// PDF: the document's title is the procedure name; printing is permitted; the fonts are embedded
// with the glyphs the report uses.
Attempt writePdf(const Document& doc, const std::string& path);
// Excel (.xlsx) through libxlsxwriter: the page header once, its headings frozen and printed on
// every page, then one row a printed line, numbers stored as numbers with their format, dates as
// dates shown as the report printed them; a report longer than a sheet goes on in the next
// sheet. The sheets carry the report's orientation and paper and print one page wide.
Attempt writeXlsx(const Document& doc, const std::string& path);
// Word (.docx): a small WordprocessingML document, one paragraph a printed line, Arial 8, and the
// rules across the page.
Attempt writeDocx(const Document& doc, const std::string& path);

// The default file name of a document: the procedure name (or the document's own name, made
// fit for a file's name) and ".pdf", ".xlsx" or ".docx", in `folder` (the data set's).
std::string defaultDocumentPath(const std::string& folder, const Document& doc,
                                const std::string& extension);

} // namespace ptl::reporting
