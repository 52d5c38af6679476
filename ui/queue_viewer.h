#pragma once
// What the queue viewer shows, without a window: any queue as columns, one per field, and one
// record as rows of field name and value. The viewer learns the fields at run time and chooses
// each column's picture, width and alignment from the values it finds. The viewer itself (the
// queue utility with its views) and its window are in queue_viewer_window.h.

#include "platform/base/types.h"
#include "ui/queue_files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// What the viewer reads of a queue or of one record: fields counted from 1 (a blank label past
// the last), and values as plain text.
class ViewedFields {
public:
  virtual ~ViewedFields() = default;
  virtual std::string label(int n) const = 0;
  virtual bool isGroup(int n) const = 0;
  virtual int elements(int n) const = 0;
  virtual std::int64_t entries() const = 0;
  // Entry `index` from 0, element from 1.
  virtual std::string value(std::int64_t index, int n, int element) const = 0;
};

// A queue's entries, read in place.
class QueueFields : public ViewedFields {
public:
  explicit QueueFields(const QueueBase& q) : m_q(q) {}
  std::string label(int n) const override;
  bool isGroup(int n) const override;
  int elements(int n) const override;
  std::int64_t entries() const override;
  std::string value(std::int64_t index, int n, int element) const override;

private:
  const QueueBase& m_q;
};

// One record buffer (a queue's entry or buffer, a data file's record), as a single entry.
class RecordFields : public ViewedFields {
public:
  RecordFields(const FileDesc& layout, const void* record) : m_layout(layout), m_record(record) {}
  std::string label(int n) const override;
  bool isGroup(int n) const override;
  int elements(int n) const override;
  std::int64_t entries() const override { return 1; }
  std::string value(std::int64_t index, int n, int element) const override;

private:
  const FileDesc& m_layout;
  const void* m_record;
};

enum class ColumnAlign { Left, Right, Centre };

// One column of the viewer: what was learnt from the values, and how the column is shown.
struct ViewColumn {
  std::string FIELDNAME; // the header
  BYTE NUMERIC = 1;      // every value a number
  SHORT DECIMALS = 0;    // the most digits after a point
  std::string PICTURE;
  SHORT MAXLEN = 0;      // the longest clipped value, the header included
  SHORT MAXFIELDLEN = 0; // the longest clipped value
  BYTE SAMELEN = 0;      // all values of one clipped length
  BYTE DATEFIELD = 1;    // every value a number within the date range
  LONG DIMNO = 1;        // elements of the field

  int field = 0;     // the field's number, from 1
  int width = 0;     // dialog units
  int textWidth = 0; // the width the column would have without the date rule
  ColumnAlign align = ColumnAlign::Left;
};

// One row of a record's view.
struct RecordRow {
  std::string name;
  std::string value;
};

namespace queue_view {

// The window's design, in dialog units.
inline constexpr int kDesignWidth = 395;
inline constexpr int kDesignHeight = 259;
inline constexpr int kListX = 4, kListY = 4, kListWidth = 387, kListHeight = 230;
inline constexpr int kButtonWidth = 45, kButtonHeight = 14, kButtonY = 240;
inline constexpr int kViewX = 6, kExportX = 56, kCloseX = 344;
inline constexpr int kPromptX = 104, kPictureX = 132, kPictureY = 242, kPictureWidth = 60,
                     kPictureHeight = 10;
// The width of a window whose columns leave the list half empty: the picture entry, the Close
// button and some room.
inline constexpr int kNarrowWidth = kPictureX + kPictureWidth + 4 + kButtonWidth + 4 + 60;

// The field's label in lower case with an upper-case first letter ("LN:LINESTR" gives
// "Ln:linestr"), at most 80 characters.
std::string headerOf(std::string_view label);
// A number between the day numbers of 1 January 1950 and 31 December 2049.
bool isDateNumber(std::string_view number);

// The columns of a queue, with their pictures, widths and alignments. A field with more than
// one element leaves the list empty and gives the message that refuses the view in `refusal`.
std::vector<ViewColumn> columnsOf(const ViewedFields& q, std::string* refusal = nullptr);
// The sum of the columns' widths before the date rule, one unit of gap each.
int totalWidth(const std::vector<ViewColumn>& columns);
// The window's width and least width in dialog units for these columns.
int windowWidth(const std::vector<ViewColumn>& columns);

// The alignment a picture gives: "@s" left, "@n" right, "@d" and "@t" centred, in any case;
// any other picture keeps `current`.
ColumnAlign alignmentFor(std::string_view picture, ColumnAlign current);

// The rows of one record: group fields give none, a field of n elements gives n rows named
// "_1".."_n", names get an upper-case first letter and a whole number within the date range
// gets its date in brackets.
std::vector<RecordRow> recordRows(const ViewedFields& record, bool stripPrefixes);

// The file name an export starts with: "queue" or the title in lower case, made usable as a
// file name, with the extension.
std::string exportName(std::string_view title, std::string_view extension);

} // namespace queue_view

} // namespace ptl
