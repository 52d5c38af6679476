#pragma once
// Reads a report's view: the primary file in its order and range, each joined file looked up or
// walked for the record above it, the filter applied, one row at a time. The records are the
// reader's own: no window's record buffer or file position changes. Used by the runner only.

#include "platform/base/attempt.h"
#include "platform/framework/records_as_seen.h"
#include "platform/reporting/report.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ptl {
class Cursor;
class FileManager;
class ReadTransaction;
class Session;
} // namespace ptl

namespace ptl::reporting::detail {

// A record's worth of aligned bytes.
class RecordBuffer {
public:
  explicit RecordBuffer(std::size_t bytes = 0)
      : m_words((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)) {}
  char* data() { return reinterpret_cast<char*>(m_words.data()); }
  const char* data() const { return reinterpret_cast<const char*>(m_words.data()); }

private:
  std::vector<std::max_align_t> m_words;
};

class ViewReader {
public:
  ViewReader(const Report& report, Session& session);
  ~ViewReader();
  ViewReader(const ViewReader&) = delete;
  ViewReader& operator=(const ViewReader&) = delete;

  // Opens every file of the view and begins to read them at one moment: until the reader goes,
  // a posting that another program makes is either wholly in the rows or wholly out of them.
  // A file that could not be opened or read fails it quietly (its manager reports that), and the
  // files opened before it are closed again.
  Attempt open();

  enum class Step { Row, End, Failed };
  // The next row that passes the filter. Failed after a read error, which has been reported.
  Step next();

  // The current row's records, one a file of the view, in the view's order (primary first).
  const Row::Data& row() const { return m_row; }
  // The files of the view in that order.
  const std::vector<const FileDesc*>& files() const { return m_row.files; }
  // Where a field label lies: (file index, field index). A logic error when it is none of the
  // view's fields.
  std::pair<int, int> locate(std::string_view label) const;
  // The share of the primary file read so far, 0 to 100.
  int percent() const;

private:
  struct Node;

  void addNodes(const ViewFile& file, int parent);
  // Reads the joined files from node `from` on, for the records above them.
  bool fillFrom(std::size_t from);
  bool fill(Node& node);
  // The record a look-up on `components` key values of the probe finds, from the window of
  // records read with an earlier one where it lies there.
  DbResult lookUp(Node& node, int components);
  // Moves the last joined file that has more children on to its next one.
  enum class Advance { Moved, None, Failed };
  Advance advance();
  bool passes();
  // Hands the node's record, just read, to the program's view of it (RecordsAsSeen).
  void seen(Node& node);
  bool readFailed(const Node& node, const DbResult& failure);
  void closeAll();

  const Report& m_report;
  Session& m_session;
  std::vector<std::unique_ptr<Node>> m_nodes;
  // One read at one moment on each store the view's files lie in.
  std::vector<std::unique_ptr<ReadTransaction>> m_moments;
  Row::Data m_row;
  Row m_rowView{&m_row};
  std::unique_ptr<Cursor> m_cursor;
  RecordAsSeen m_asSeen;
  std::unique_ptr<Scope> m_scope;
  std::unique_ptr<Expression> m_expression;
  bool m_primaryOnlyExpression = false;
  bool m_inRow = false;
  bool m_opened = false;
  std::int64_t m_read = 0;
  std::int64_t m_total = 0;
};

} // namespace ptl::reporting::detail
