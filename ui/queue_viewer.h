#pragma once
// The viewing half of the queue utility: any queue shown as a list with one column per field,
// one record shown as rows of field name and value, and small helpers that move or resize a
// control. The viewer learns the fields at run time and chooses each column's picture, width and
// alignment from the values it finds. What it computes lives in the functions of `queue_view`,
// tested without a screen; the window itself is in queue_viewer_window.h.

#include "platform/base/types.h"
#include "ui/pro_queue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ptl {

class QueueViewWindow;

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
// A clipped text that is a number: an optional sign, digits and at most one point.
bool isNumber(std::string_view text);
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

// What a save dialog is asked; the answer is the chosen path, blank when cancelled.
struct SaveFileRequest {
  std::string caption;
  std::string filter;   // in Qt's form: "CSV (*.csv)"
  std::string fileName; // the name offered
  std::string suffix;   // added when the user types none
};

// The queue utility with its viewer: every method of PROQCLASS plus the views. Its record view is
// installed as PROQCLASS::showRecord, so a copy to a data file shows a failed entry in it.
class QueueViewer : public PROQCLASS {
public:
  // `port` shows the messages; null drops them.
  explicit QueueViewer(UserPort* port = nullptr);
  QueueViewer(const QueueViewer&) = delete;
  QueueViewer& operator=(const QueueViewer&) = delete;

  // Asks where an export goes; unset, a save dialog asks the user.
  std::function<std::string(const SaveFileRequest&)> askSaveName;

  // Shows the queue in the window "Queue", modal, and returns when it is closed. The title is the
  // caption and the name an export starts with.
  void VIEW(QueueBase& q, std::string_view title = {});
  // Shows the fields of a record as rows of name and value, titled "Record" unless a title is
  // given; `stripPrefixes` drops each label's part up to its first colon.
  void VIEWRECORD(const FileDesc& layout, const void* record, std::string_view title = {},
                  BYTE stripPrefixes = 0);

  // Add to a control's width, height or position, in its window's dialog units. A control placed
  // by a layout is placed again by it; these serve windows that place their controls themselves.
  static void RESIZEX(QWidget* control, LONG dx);
  static void RESIZEY(QWidget* control, LONG dy);
  static void RESIZEXY(QWidget* control, LONG dx, LONG dy);
  static void MOVEX(QWidget* control, LONG dx);
  static void MOVEY(QWidget* control, LONG dy);
  static void MOVEXY(QWidget* control, LONG dx, LONG dy);

  // The window VIEW runs, not yet shown; null after the message that refuses a queue whose
  // fields have dimensions.
  std::unique_ptr<QueueViewWindow> makeWindow(QueueBase& q, std::string_view title = {},
                                              QWidget* parent = nullptr);

  UserPort* port() const { return m_port; }
  // The save dialog, or askSaveName when set.
  std::string saveName(const SaveFileRequest& request, QWidget* parent);

private:
  UserPort* m_port;
};

// Dialog units of a widget's font: x a quarter of the average character width, y an eighth of
// the character height.
int dialogX(const QWidget* w, int units);
int dialogY(const QWidget* w, int units);

} // namespace ptl
