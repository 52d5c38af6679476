#pragma once
// Lays a report's bands out on pages as they print: the page header at the top of every page
// (its page number counted page by page), the page footer at its place, and the printed bands
// down the report area in order, narrow ones side by side in rows. A band (or a row of them)
// that does not fit the rest of a page starts the next page: no band is split, and group headers
// go over with it rather than stand last on a page without a line under them. Printed lines are
// numbered over the whole document (Item::line), so that Excel and Word rows follow them. Every
// figure prints whole and apart from its neighbours on its line, in a smaller font where its
// room is too narrow for it (figures.h, Item::fittedPoints).
//
// Each page goes to the document as soon as it is full, so a run laid out as it prints holds one
// page at a time; a document whose pages are kept in a file (PageList::spill) then holds a few.

#include "platform/reporting/document.h"
#include "platform/reporting/paper.h"
#include "platform/reporting/report_model.h"
#include "platform/reporting/report_run.h"

#include <functional>
#include <memory>

namespace ptl::reporting {

class Paginator final : public BandSink {
public:
  // The document takes the report's title, names and paper now (`paper`, turned for a landscape
  // report), and each page when it is full.
  Paginator(const Report& report, Document& doc, Paper paper = kLetter);
  ~Paginator() override;

  void pageBands(const PrintedBand& header, const PrintedBand& footer) override;
  void band(PrintedBand&& band) override { add(band); }
  // The last page.
  void end() override;
  void add(const PrintedBand& band);

  // Told the number of pages in the document each time a page is added.
  void onPage(std::function<void(std::size_t pages)> told);

private:
  class Layout;
  std::unique_ptr<Layout> m_layout;
};

// A whole model laid out in a document held in memory, on `paper`, turned for a landscape report.
Document paginate(const ReportModel& model, Paper paper = kLetter);

// The size a control takes when its declaration gives none: the height of a line of its font,
// and the width of its picture's characters (or its text's).
Mils lineHeight(int points);
Mils characterWidth(int points);
// The room of a letter of a text that grows with its value (a code, a name): the widest letters.
Mils letterWidth(int points, bool bold);

} // namespace ptl::reporting
