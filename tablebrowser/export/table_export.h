#pragma once
// Writing the records of a browsed table to a text file: comma-separated values, XML or JSON.
//
// The export reads the file in the browse's order, at one moment (a posting another program
// makes meanwhile is wholly in it or wholly out), skips the records its filter refuses, and
// writes the chosen columns of each record, raw or through their display pictures. The text goes
// to a temporary file beside the chosen one, which takes the chosen name only when everything was
// written: a failed or stopped export leaves no file behind (and an older file of that name as it
// was). A file of that name that the user has made read-only is never replaced.

#include "platform/records/descriptor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;
class UserPort;

enum class ExportFormat : std::uint8_t { Csv = 1, Xml = 2, Json = 3 };

struct ExportColumn {
  int field = -1;           // the field's number in the file's descriptor
  std::string name;         // header text, XML element name, JSON key
  std::string picture;      // the display picture, for a formatted column
  bool formatted = false;   // write the value as the picture shows it
  bool formattable = false; // whether the picture shows the value otherwise than its raw text
};

// Whether a value shown through `picture` reads otherwise than its raw text: dates, times,
// patterns, and numbers whose picture adds signs, marks or currency. Only such columns are
// offered for a formatted export.
bool pictureFormatsValue(std::string_view picture);

// Every field of the file in record order, raw, named by its field name.
std::vector<ExportColumn> exportColumnsOf(const FileDesc& desc);

// The order the records are written in: a key (-1, with no fields, is record order), or the
// fields of a list sorted by its columns.
struct ExportOrder {
  int key = -1;
  std::vector<int> fields;
};

struct ExportOptions {
  std::string fileName;
  ExportFormat format = ExportFormat::Csv;
  bool header = true;          // CSV only: a first line of the column names
  std::string separator = ","; // CSV only: between the values of a line
  std::vector<ExportColumn> columns;
  ExportOrder order;
  // Records for which it returns false are left out; it sees the whole record buffer.
  std::function<bool(const void* record)> filter;
  // Records between two calls of the progress callback; 0: a two-hundredth of the file's count.
  std::int64_t progressStep = 0;
};

// Told the number of records written so far; returns false to stop the export.
using ExportProgress = std::function<bool(std::int64_t written)>;

struct ExportResult {
  // Refused: the file named is one no export may write (the store gate's refusal is the error);
  // nothing was written, and another name may be given.
  enum class Status { Completed, Cancelled, Failed, Refused };
  Status status = Status::Completed;
  std::int64_t records = 0;
  std::chrono::milliseconds elapsed{0};
  // A failure's message and the title of its box.
  std::string error;
  std::string errorCaption;
  explicit operator bool() const { return status == Status::Completed; }
};

// Exports the file's records as the options say, through the session's manager of the file.
ExportResult exportTable(Session& session, const FileDesc& desc, const ExportOptions& options,
                         const ExportProgress& progress = {});

// The export's closing message: "Export completed" with the file, the count and the time taken,
// or the failure. A stopped export shows nothing.
void reportExport(UserPort& port, const ExportResult& result, const std::string& fileName);

// The name an export of the table is offered first: the table's disk name without its folder
// and extension.
std::string exportBaseName(const FileDesc& desc);

// A count as the caption and the message show it (picture @N13, left-aligned).
std::string exportCountText(std::int64_t records);
// Elapsed time as the message shows it: hh:mm:ss.
std::string exportTimeText(std::chrono::milliseconds elapsed);

} // namespace ptl
