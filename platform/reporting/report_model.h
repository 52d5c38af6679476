#pragma once
// The band model: what a run of a report printed, in order, before it is laid out on pages.
// Each printed band keeps the values of its controls and their texts through the pictures; the
// page header and footer are kept once, their page numbers filled in page by page by the
// paginator. The model points into its Report, which must outlive it.

#include "platform/reporting/report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ptl::reporting {

// One control's value in one print of its band, and its text as printed.
struct Cell {
  const Control* control = nullptr;
  std::string text;
  CellValue value;
};

struct PrintedBand {
  const Band* band = nullptr;
  // Where the band stands across the page, from the report area's left edge; column 0 starts a
  // new row, column n stands beside the n bands before it in the row (narrow details).
  Mils x = 0;
  int column = 0;
  Mils height = 0;
  // One per field and total that shows, in the band's order of controls.
  std::vector<Cell> cells;
  // Controls the report's code hid in this print.
  std::vector<const Control*> hidden;

  // The cell of a control (nullptr when it has none in this print).
  const Cell* cell(const Control& control) const {
    for (const Cell& c : cells)
      if (c.control == &control)
        return &c;
    return nullptr;
  }
  // The text of a control's cell; "" when it has none.
  std::string text(const Control& control) const {
    const Cell* c = cell(control);
    return c ? c->text : std::string();
  }
  bool shows(const Control& control) const {
    for (const Control* h : hidden)
      if (h == &control)
        return false;
    return true;
  }
};

struct ReportModel {
  const Report* report = nullptr;
  std::int32_t today = 0;
  // Printed on every page; page number controls have no cell here.
  PrintedBand pageHeader;
  PrintedBand pageFooter;
  // Every other band, in the order printed.
  std::vector<PrintedBand> bands;
};

} // namespace ptl::reporting
