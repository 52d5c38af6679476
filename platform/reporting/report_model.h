#pragma once
// The band model: what a run of a report printed, in order, before it is laid out on pages.
// Each printed band keeps the values of its controls and their texts through the pictures; the
// page header and footer are kept once, their page numbers filled in page by page by the
// paginator. The model points into its Report, which must outlive it.

#include "platform/reporting/report.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ptl::reporting {

// One control's value in one print of its band, and its text as printed. A long report holds
// millions of cells, so a cell is small: a number is kept as its scaled digits, a date as its
// day, a text's value is the text it shows, and the text itself lies in its model's store.
// A cell's text as its model's store keeps it: a view in fewer bytes than std::string_view, so
// that a cell takes 32 bytes.
class CellText {
public:
  CellText() = default;
  CellText(std::string_view text) // NOLINT: a view converts both ways
      : m_data(text.data()), m_size(static_cast<std::uint32_t>(text.size())) {}
  operator std::string_view() const { return {m_data, m_size}; }
  std::string_view view() const { return {m_data, m_size}; }
  bool empty() const { return m_size == 0; }

private:
  const char* m_data = "";
  std::uint32_t m_size = 0;
};

struct Cell {
  enum class Kind : std::uint8_t { None, Text, Number, Date };

  // In this order the kind and places sit in the text's last padding bytes.
  const Control* control = nullptr;
  std::int64_t scaled = 0; // numbers: the value times 10^places; dates: the day number
  [[no_unique_address]] CellText text;
  Kind kind = Kind::None;
  std::int8_t places = 0; // numbers: the places of `scaled`

  CellValue value() const {
    switch (kind) {
    case Kind::None:
      break;
    case Kind::Text:
      return std::string(text.view());
    case Kind::Number:
      return Number::scaled(scaled, places);
    case Kind::Date:
      return DateValue{static_cast<std::int32_t>(scaled)};
    }
    return NoValue{};
  }
};

static_assert(sizeof(Cell) <= 32, "a long report holds millions of cells");

struct PrintedBand {
  const Band* band = nullptr;
  // Where the band stands across the page, from the report area's left edge; column 0 starts a
  // new row, column n stands beside the n bands before it in the row (narrow details).
  Mils x = 0;
  int column = 0;
  Mils height = 0;
  // One per field and total that shows, in the band's order of controls (in the model's store).
  std::span<const Cell> cells;
  // Controls the report's code hid in this print.
  std::vector<const Control*> hidden;
  // What the band's drawings drew in this print (none for most bands).
  struct Drawn {
    const Control* control = nullptr;
    std::vector<Item> items;
  };
  std::shared_ptr<const std::vector<Drawn>> drawn;

  // What a drawing control drew in this print (nullptr when nothing).
  const std::vector<Item>* drawnBy(const Control& control) const {
    if (drawn)
      for (const Drawn& d : *drawn)
        if (d.control == &control)
          return &d.items;
    return nullptr;
  }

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
    return c ? std::string(c->text.view()) : std::string();
  }
  bool shows(const Control& control) const {
    for (const Control* h : hidden)
      if (h == &control)
        return false;
    return true;
  }
};

// Where a model keeps its cells and their texts: in large blocks that never move, so the bands'
// views of them stay good however many more are added, and a long report costs few allocations.
// A block stays under the size from which the C library maps each block on its own, which makes
// a model of millions of cells slow to make and to free.
class CellStore {
public:
  CellStore() = default;
  CellStore(CellStore&&) = default;
  CellStore& operator=(CellStore&&) = default;

  // `count` fresh cells side by side.
  std::span<Cell> cells(std::size_t count);
  // A lasting copy of `text`.
  std::string_view keep(std::string_view text);
  // Forgets every cell and text, keeping the blocks for what comes next: a run that hands each
  // band on as it prints needs no more than a band's room.
  void clear();

private:
  static constexpr std::size_t kCellBlock = 4000;   // 125 KiB of cells
  static constexpr std::size_t kTextBlock = 120000; // bytes

  template <class T> struct Blocks {
    struct Block {
      std::unique_ptr<T[]> data;
      std::size_t size = 0;
    };
    std::vector<Block> blocks;
    std::size_t current = 0; // the block being filled (blocks.size() when none)
    std::size_t used = 0;    // of the current block
    T* take(std::size_t count, std::size_t blockSize);
    void clear() {
      current = 0;
      used = 0;
    }
  };
  Blocks<Cell> m_cells;
  Blocks<char> m_texts;
};

// What a run made. Moved, never copied: the bands look into its store.
struct ReportModel {
  ReportModel() = default;
  ReportModel(ReportModel&&) = default;
  ReportModel& operator=(ReportModel&&) = default;
  ReportModel(const ReportModel&) = delete;
  ReportModel& operator=(const ReportModel&) = delete;

  const Report* report = nullptr;
  std::int32_t today = 0;
  // Printed on every page; page number controls have no cell here.
  PrintedBand pageHeader;
  PrintedBand pageFooter;
  // Every other band, in the order printed.
  std::vector<PrintedBand> bands;
  CellStore store;
};

} // namespace ptl::reporting
