#pragma once
// What the table browser's browse window works out without a screen: its columns (one per field,
// with their pictures, alignments and computed widths), the per-table settings file that keeps
// column widths, hidden columns and find settings, the record count and size, the information
// list, the list column format texts, the order a browse reads in, and small name helpers.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"
#include "platform/records/descriptor.h"
#include "tablebrowser/columns/browse_column.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ptl {

class FileManager;
class PROBROWSECLASS;
class UserPort;

// One row of the per-table settings file: a column's width (0 = hidden) and find settings, or one
// of the window values "XPos", "YPos", "Width", "Height", "Maximized" in COLWIDTH.
#define BROWSESETTINGQ_FIELDS(F)                                                                   \
  F(COLNAME, ::ptl::String<64>, "@s64", "Column, or window value")                                 \
  F(COLWIDTH, ::ptl::LONG, "@n-11", "Width, or the window value")                                  \
  F(COLFORMAT, ::ptl::BYTE, "@n3", "Export formatted")                                             \
  F(COLREPLACE, ::ptl::BYTE, "@n3", "Replace")                                                     \
  F(COLFINDTYPE, ::ptl::BYTE, "@n3", "Find type")                                                  \
  F(COLFINDCASE, ::ptl::BYTE, "@n3", "Find case")                                                  \
  F(COLFINDSTRING, ::ptl::String<64>, "@s64", "Find text")                                         \
  F(COLREPLACESTRING, ::ptl::String<64>, "@s64", "Replace text")
#define BROWSESETTINGQ_KEYS(K)
PTL_DECLARE_RECORD(BROWSESETTINGQ, BROWSESETTINGQ_FIELDS, BROWSESETTINGQ_KEYS)

// The most columns a browse shows, and what is added to every computed column width.
inline constexpr int kMaxBrowseColumns = 54;
inline constexpr int kColumnWidthMargin = 13;

// Whether a column shows its value other than as stored: dates, times, patterns, and numbers
// whose picture holds more than digits, point, sign, fill and blank-when-zero.
bool formatCol(const std::string& picture);
// The header made fit for a file's column name: "[" and "," after the first "[" become "_",
// "]" is dropped.
std::string exportFieldName(const std::string& name);

// Widths are measured by the window (in its font); the layout asks through this.
struct WidthMeasure {
  std::function<int(const std::string& text)> text;
};
// The width of a column's data by its picture: n letters "X" for "@s"n (at most `columnWidth`),
// the last date of 2099 for dates, 23:59:59 for times, 32 nines through any other picture.
int pictureWidth(const std::string& picture, const WidthMeasure& measure, int columnWidth);

// The browse's columns: one per field of the record (at most 54), headed and pictured by the
// dictionary description, widths from the settings rows where there are some (else computed).
// `warn` is called when the file has more fields than the browse shows.
std::vector<ColumnNameQType> layoutColumns(const PROBROWSECLASS& browser,
                                           const std::vector<BROWSESETTINGQ>& settings,
                                           const WidthMeasure& measure,
                                           const std::function<void(int fields)>& warn = {});

// The per-table settings file: the file's base name + "_browse.xml", beside the file.
std::string settingsBaseName(const std::string& diskName);
std::string settingsFilePath(FileManager& file);
// Reads the rows (none when the file is missing or unreadable).
std::vector<BROWSESETTINGQ> readBrowseSettings(const std::string& path, UserPort* port = nullptr);
// One row per column (its present width), then the five window values.
bool writeBrowseSettings(const std::string& path, const std::vector<ColumnNameQType>& columns,
                         int x, int y, int width, int height, bool maximized,
                         UserPort* port = nullptr);
// The window values stored in a settings file (0 when missing).
struct BrowsePlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
};
BrowsePlace browsePlace(const std::vector<BROWSESETTINGQ>& settings);

// The record count and size of a browse's file.
struct FileCount {
  LONG records = 0;
  LONG bytes = 0;
};
FileCount countFile(FileManager& file);
// Whether the file holds no more than `most` records, without counting a large file through;
// `exact` gets the count when it does.
bool fileIsSmall(FileManager& file, LONG most, LONG* exact = nullptr);

// The information list of a browse and its one-line summary.
struct InfoRow {
  std::string name;
  std::string value;
};
struct InfoInputs {
  std::string fileName, driver, prefix;
  bool countsKnown = false;
  LONG bytes = 0, records = 0, recordLength = 0;
  int columns = 0, hiddenColumns = 0;
  std::string filter, sortOrder;
  int windowWidth = 0, windowHeight = 0;
  std::string fontName;
  int fontSize = 0;
  bool fileLoaded = false;
  int queueRecords = 0;
  std::string listSeparator, disableColumns, baseFile;
};
std::vector<InfoRow> infoList(const InfoInputs& in, std::string* summary = nullptr);

// The format text of one list column ("73R(2)|_M~Amount~@n-15.2@").
struct ColumnFormat {
  int WIDTH = 0;
  char JUSTIFY = 'L';
  int INDENT = 0;
  BYTE FIXED = 0, UNDERLINE = 0;
  std::string HEADER, PICTURE;
};
std::string columnFormatText(const ColumnFormat& format);

// The fields a browse reads in: the key's components, then (when asked) those of the browser's own
// key that the key lacks, as the tie-break of a key that allows duplicates. The record position
// breaks any tie left.
std::vector<int> browseOrderFields(const FileDesc& file, int key, int browseKey,
                                   bool appendBrowseKey);
// Whether a browse by `key` appends the browser's own key order: when it is another key sharing
// no component with it.
bool appendsKeyOrder(const PROBROWSECLASS& browser, int key);

// The header-sort hook: the order text of a list column ("F0002" gives "A01:CampCode").
std::string sortColumnName(const std::vector<ColumnNameQType>& columns, const std::string& prefix,
                           const std::string& listColumnName);

// The ten shared settings of the browser's settings store ("setting_browse.xml") with their
// defaults, each added when the store lacks it.
const std::vector<std::pair<std::string, std::string>>& browseSettingDefaults();

// File name helpers of the export tools.
void cutExtension(std::string& name);
std::string extension(const std::string& name);

} // namespace ptl
