/*
 * Derives the browse window's column layout, settings rows, counts and display texts from plain
 * inputs, with no screen involved. layoutColumns builds each column from the record's fields and
 * the dictionary rows, using formatCol, pictureWidth and exportFieldName. readBrowseSettings and
 * writeBrowseSettings move rows in and out of the per-table XML file through the queue class, and
 * browsePlace reads the window values back out of the rows that were read. The remaining functions
 * are standalone helpers that the window calls for its information list, its list formats, its
 * read order and its export names.
 */
#include "tablebrowser/browse/browse_routines.h"
#include "platform/base/fixed_string.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/queue.h"
#include "tablebrowser/catalogue/pro_browse.h"
#include "ui/queue_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace ptl {

PTL_DEFINE_RECORD(BROWSESETTINGQ, BROWSESETTINGQ_FIELDS, BROWSESETTINGQ_KEYS,
                  {.label = "BrowseSettingQ", .prefix = ""})

namespace {

// Lower-cases the picture so that "@N" and "@n" test the same; `what` must be given in lower case.
bool startsWith(const std::string& picture, const char* what) {
  return lowerAscii(picture).rfind(what, 0) == 0;
}

// Numbers with thousands marks, left-justified; "?" while the counts are not known.
std::string countText(LONG n, bool known) {
  // When the counts are unknown the value is ignored, so a stale number never shows.
  if (!known)
    return "?";
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Puts a mark wherever a multiple of three digits remains: for 1234567 (7 digits) marks go
    // before i=1 and i=4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return (n < 0 ? "-" : "") + out;
}

} // namespace

bool formatCol(const std::string& picture) {
  std::string p = lowerAscii(picture);
  if (startsWith(p, "@d") || startsWith(p, "@t") || startsWith(p, "@p"))
    return true;
  if (!startsWith(p, "@n"))
    return false;
  // Scans the original picture from just past "@n". "@n-15.2" holds only allowed characters and
  // gives false, while "@n$10.2" stops at '$' and gives true. An empty or bare "@n" also gives
  // false.
  for (std::size_t i = 2; i < picture.size(); ++i) {
    char c = picture[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
          c == '*' || c == '`' || c == 'B' || c == 'b'))
      return true;
  }
  return false;
}

std::string exportFieldName(const std::string& name) {
  std::string out = name;
  // Names without "[" come back unchanged. Characters before the first "[" are never touched.
  std::size_t first = out.find('[');
  if (first == std::string::npos)
    return out;
  for (std::size_t i = first; i < out.size(); ++i) {
    if (out[i] == '[' || out[i] == ',')
      out[i] = '_';
    else if (out[i] == ']')
      out[i] = ' ';
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

int pictureWidth(const std::string& picture, const WidthMeasure& measure, int columnWidth) {
  // With no measuring function every data width is 0, and the column width then rests on the
  // margin alone.
  if (!measure.text)
    return 0;
  Picture pic = Picture::parse(picture);
  std::string p = lowerAscii(picture);
  if (startsWith(p, "@s")) {
    // A string picture with no size still measures one "X". Only strings are capped at
    // `columnWidth`; dates, times and numbers are not.
    int n = pic.size > 0 ? pic.size : 1;
    return std::min(measure.text(std::string(static_cast<std::size_t>(n), 'X')), columnWidth);
  }
  if (startsWith(p, "@d"))
    return measure.text(formatDate(pic, dateFromYmd(2099, 12, 31)));
  if (startsWith(p, "@t"))
    return measure.text(formatTime(pic, (23 * 3600 + 59 * 60 + 59) * 100 + 1));
  return measure.text(formatNumber(pic, 99999999999999999.0));
}

std::vector<ColumnNameQType> layoutColumns(const PROBROWSECLASS& browser,
                                           const std::vector<BROWSESETTINGQ>& settings,
                                           const WidthMeasure& measure,
                                           const std::function<void(int fields)>& warn) {
  std::vector<ColumnNameQType> columns;
  if (!browser.FILE)
    return columns;
  const FileDesc& file = *browser.FILE;
  const std::string prefix = browser.FILEPREFIX.str();
  for (std::size_t n = 0; n < file.fields.size(); ++n) {
    // Stops at the cap before the next field is read. `warn` gets the file's total field count,
    // not the number of columns shown, and is called only when the browser asks for the warning.
    if (columns.size() == static_cast<std::size_t>(kMaxBrowseColumns)) {
      if (browser.COLUMNWARNING && warn)
        warn(static_cast<int>(file.fields.size()));
      break;
    }
    const FieldDesc& fd = file.fields[n];
    ColumnNameQType c;
    c.COLFIELDNO = static_cast<int>(n);
    char name[16];
    // List column names follow the column's position, not the field number: the first column shown
    // is "F0001".
    std::snprintf(name, sizeof name, "F%04d", static_cast<int>(columns.size()) + 1);
    c.QUEUECOLNAME = name;
    c.RECORDCOLNAME = file.fieldLabel(static_cast<int>(n));
    // The record's own name of the field, as the description does not give one.
    std::string header = lowerAscii(fd.name);
    if (!header.empty())
      header[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(header[0])));
    if (browser.FIELDDEFQ) {
      const std::string wanted = lowerAscii(c.RECORDCOLNAME);
      for (const FIELDDEFQTYPE& d : *browser.FIELDDEFQ) {
        // A dictionary row matches by its external name when it has one, otherwise by prefix ":"
        // name. Both sides are lower-cased. The first match wins.
        std::string label = d.EXTERNALNAME.blank() ? lowerAscii(prefix + ":" + d.FIELDNAME.str())
                                                   : lowerAscii(d.EXTERNALNAME.str());
        if (label != wanted)
          continue;
        header = d.FIELDNAME.str();
        c.FIELDPICTURE = d.FIELDPICTURE.str();
        if (startsWith(c.FIELDPICTURE, "@n")) {
          c.JUSTIFY = 'R';
          c.INDENT = 2;
        } else if (startsWith(c.FIELDPICTURE, "@d") || startsWith(c.FIELDPICTURE, "@t")) {
          c.JUSTIFY = 'C';
        } else {
          c.JUSTIFY = 'L';
          c.INDENT = 2;
        }
        break;
      }
    }
    c.RECORDFIELDNAME = header;
    c.EXPORTFIELDNAME = exportFieldName(header);
    // Default width is the wider of header and data plus the margin. A 60-wide header over a
    // 40-wide picture gives 73.
    int headerWidth = measure.text ? measure.text(header) : 0;
    int dataWidth = pictureWidth(c.FIELDPICTURE, measure, browser.COLUMNWIDTH);
    c.DEFAULTWIDTH = std::max(headerWidth, dataWidth) + kColumnWidthMargin;
    c.FORMATCOL = formatCol(c.FIELDPICTURE) ? 1 : 0;
    auto setting = std::find_if(settings.begin(), settings.end(), [&](const BROWSESETTINGQ& s) {
      // Matched case-sensitively on the trimmed name. Columns with no row fall to the computed
      // default width.
      return s.COLNAME.clip() == c.RECORDCOLNAME;
    });
    if (setting != settings.end()) {
      // A stored width of 0 hides the column and also leaves WIDTH at 0. A negative width is
      // raised to 0 but does not hide the column.
      c.HIDECOL = setting->COLWIDTH == 0 ? 1 : 0;
      c.REPLACE = setting->COLREPLACE;
      c.FINDTYPE = setting->COLFINDTYPE;
      c.FINDCASE = setting->COLFINDCASE;
      c.FINDSTRING = setting->COLFINDSTRING.str();
      c.REPLACESTRING = setting->COLREPLACESTRING.str();
      // The export-format flag is only taken up for columns that format their value. For any other
      // column it keeps its default.
      if (c.FORMATCOL)
        c.FORMATFOREXPORT = setting->COLFORMAT;
      c.WIDTH = std::max<LONG>(0, setting->COLWIDTH);
    } else {
      c.WIDTH = c.DEFAULTWIDTH;
    }
    columns.push_back(std::move(c));
  }
  return columns;
}

std::string settingsBaseName(const std::string& diskName) {
  std::string name = diskName;
  // The extension is only cut when the name has a directory part, and then from the first dot
  // after the last separator: "C:\data\camp.tps" gives "C:\data\camp".
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) {
    std::size_t dot = name.find('.', slash + 1);
    if (dot != std::string::npos)
      name = name.substr(0, dot);
  }
  // Drops one leading dot.
  if (!name.empty() && name.front() == '.')
    name.erase(0, 1);
  return name;
}

std::string settingsFilePath(FileManager& file) {
  std::filesystem::path disk = file.diskName();
  // A bare disk name with no directory part falls back to the database's directory.
  std::filesystem::path dir = disk.has_parent_path()
                                  ? disk.parent_path()
                                  : std::filesystem::path(file.database().directory());
  return (dir / (settingsBaseName(disk.filename().string()) + "_browse.xml")).string();
}

std::vector<BROWSESETTINGQ> readBrowseSettings(const std::string& path, UserPort* port) {
  std::vector<BROWSESETTINGQ> rows;
  std::error_code ec;
  // A missing file, or one that cannot be checked, gives no rows rather than an error.
  if (!std::filesystem::exists(path, ec))
    return rows;
  Queue<BROWSESETTINGQ> q;
  PROQCLASS queues(port);
  if (!queues.IMPORTFROMXML(path, q, "Settings", "Entry", 0))
    return rows;
  for (std::int64_t i = 0; i < q.records(); ++i)
    rows.push_back(q[i]);
  // Stable, so rows sharing a name keep their file order.
  std::stable_sort(rows.begin(), rows.end(), [](const BROWSESETTINGQ& a, const BROWSESETTINGQ& b) {
    return a.COLNAME.view() < b.COLNAME.view();
  });
  return rows;
}

bool writeBrowseSettings(const std::string& path, const std::vector<ColumnNameQType>& columns,
                         int x, int y, int width, int height, bool maximized, UserPort* port) {
  Queue<BROWSESETTINGQ> q;
  for (const ColumnNameQType& c : columns) {
    BROWSESETTINGQ& b = q.buffer();
    b.clear();
    b.COLNAME = c.RECORDCOLNAME;
    // A hidden column is written as width 0, which layoutColumns reads back as hidden.
    b.COLWIDTH = c.HIDECOL ? 0 : c.WIDTH;
    b.COLFORMAT = c.FORMATFOREXPORT;
    b.COLREPLACE = c.REPLACE;
    b.COLFINDTYPE = c.FINDTYPE;
    b.COLFINDCASE = c.FINDCASE;
    b.COLFINDSTRING = c.FINDSTRING;
    b.COLREPLACESTRING = c.REPLACESTRING;
    q.add();
  }
  // Window values share the row layout: the name goes in COLNAME and the number in COLWIDTH, with
  // maximized stored as 0 or 1.
  const std::pair<const char*, int> place[] = {
      {"XPos", x}, {"YPos", y}, {"Width", width}, {"Height", height}, {"Maximized", maximized}};
  for (const auto& [name, value] : place) {
    q.buffer().clear();
    q.buffer().COLNAME = name;
    q.buffer().COLWIDTH = value;
    q.add();
  }
  PROQCLASS queues(port);
  // Success is the export call's result of exactly 1.
  return queues.EXPORTTOXML(q, "Settings", path) == 1;
}

BrowsePlace browsePlace(const std::vector<BROWSESETTINGQ>& settings) {
  BrowsePlace p;
  for (const BROWSESETTINGQ& s : settings) {
    std::string_view n = s.COLNAME.clip();
    // Names are matched exactly and case-sensitively. Rows that are not window values are skipped,
    // and if a name repeats, the last row wins.
    if (n == "XPos")
      p.x = s.COLWIDTH;
    else if (n == "YPos")
      p.y = s.COLWIDTH;
    else if (n == "Width")
      p.width = s.COLWIDTH;
    else if (n == "Height")
      p.height = s.COLWIDTH;
    else if (n == "Maximized")
      p.maximized = s.COLWIDTH != 0;
  }
  return p;
}

FileCount countFile(FileManager& file) {
  FileCount c;
  // When the file cannot be used, both counts stay 0.
  if (file.useFile() != Level::Benign)
    return c;
  c.records = static_cast<LONG>(file.table().count());
  // The byte count is capped at 0x7fffffff so it fits a 32-bit LONG.
  c.bytes = static_cast<LONG>(std::min<std::int64_t>(file.table().bytesUsed(), 0x7fffffff));
  return c;
}

bool fileIsSmall(FileManager& file, LONG most, LONG* exact) {
  if (file.useFile() != Level::Benign)
    return false;
  // Asks for at most one more than the limit so a large file is never counted through. With most =
  // 1000, a result of 1001 means "not small".
  std::int64_t n = file.table().countUpTo(static_cast<std::int64_t>(most) + 1);
  if (n > most)
    return false;
  // `exact` is written only on success and may be null.
  if (exact)
    *exact = static_cast<LONG>(n);
  return true;
}

std::vector<InfoRow> infoList(const InfoInputs& in, std::string* summary) {
  std::vector<InfoRow> rows;
  std::string line;
  // Rows with an empty name serve as blank separator lines. Only rows flagged for the summary join
  // the one-line text, separated by two spaces, such as "Driver: X  Prefix: Y".
  auto add = [&](const std::string& name, const std::string& value, bool inSummary) {
    rows.push_back({name, value});
    if (inSummary)
      line += (line.empty() ? "" : "  ") + name + ": " + value;
  };
  add("Filename", in.fileName, false);
  add("Driver", in.driver, true);
  add("Prefix", in.prefix, true);
  add("", "", false);
  add("Size in bytes", countText(in.bytes, in.countsKnown), true);
  add("Number of records", countText(in.records, in.countsKnown), true);
  add("Record length", countText(in.recordLength, true), true);
  add("Number of columns", countText(in.columns, true), true);
  // The hidden-columns row appears only when at least one column is hidden, and the
  // columns-to-disable row only when that text is set.
  if (in.hiddenColumns > 0)
    add("Hidden columns", countText(in.hiddenColumns, true), true);
  add("", "", false);
  add("Filter", in.filter, false);
  add("Sort order", in.sortOrder, false);
  add("", "", false);
  add("Window size", std::to_string(in.windowWidth) + " x " + std::to_string(in.windowHeight),
      false);
  add("Font", in.fontName, false);
  add("Font size", std::to_string(in.fontSize), false);
  add("", "", false);
  add("Browse type", in.fileLoaded ? "File loaded" : "Page loaded", false);
  add("Queue records", countText(in.queueRecords, true), false);
  add("", "", false);
  add("List separator", in.listSeparator, false);
  if (!in.disableColumns.empty())
    add("Columns to disable", in.disableColumns, false);
  add("", "", false);
  add("Base File", in.baseFile, false);
  if (summary)
    *summary = line.substr(0, 256);
  return rows;
}

std::string columnFormatText(const ColumnFormat& f) {
  auto clip = [](std::string s) {
    while (!s.empty() && s.back() == ' ')
      s.pop_back();
    return s;
  };
  // Trailing spaces are clipped from header and picture, and empty ones are left out. "M" is
  // always present, with "_" and "F" placed before it: width 40, 'L', no indent, no flags and
  // blank texts give "40L|M".
  std::string out = std::to_string(f.WIDTH) + f.JUSTIFY;
  if (f.INDENT != 0)
    out += "(" + std::to_string(f.INDENT) + ")";
  out += "|";
  if (f.UNDERLINE)
    out += "_";
  if (f.FIXED)
    out += "F";
  out += "M";
  if (!clip(f.HEADER).empty())
    out += "~" + clip(f.HEADER) + "~";
  if (!clip(f.PICTURE).empty())
    out += "@" + clip(f.PICTURE) + "@";
  return out;
}

std::vector<int> browseOrderFields(const FileDesc& file, int key, int browseKey,
                                   bool appendBrowseKey) {
  std::vector<int> fields;
  // A key number out of range gives no key fields, so the result is the browse key's fields alone
  // (or nothing).
  if (key >= 0 && key < static_cast<int>(file.keys.size()))
    fields = file.keys[static_cast<std::size_t>(key)].components;
  if (appendBrowseKey && browseKey >= 0 && browseKey < static_cast<int>(file.keys.size()))
    for (int c : file.keys[static_cast<std::size_t>(browseKey)].components)
      if (std::find(fields.begin(), fields.end(), c) == fields.end())
        fields.push_back(c);
  return fields;
}

bool appendsKeyOrder(const PROBROWSECLASS& browser, int key) {
  // Always false for the browser's own key. For any other key the result rests on the browser's
  // component check returning 0.
  return key != browser.BROWSEKEY && browser.KEYCOMPONENTSISINKEY(browser.BROWSEKEY, key) == 0;
}

std::string sortColumnName(const std::vector<ColumnNameQType>& columns, const std::string& prefix,
                           const std::string& listColumnName) {
  // Matches the list column name exactly. An unknown name comes back as given, with no prefix.
  for (const ColumnNameQType& c : columns)
    if (c.QUEUECOLNAME == listColumnName)
      return prefix + ":" + c.RECORDFIELDNAME;
  return listColumnName;
}

const std::vector<std::pair<std::string, std::string>>& browseSettingDefaults() {
  // Built once, on the first call, and shared by every caller after that.
  static const std::vector<std::pair<std::string, std::string>> defaults = {
      {"CSVSeparator", ""},  {"DisableColumns", ""},   {"FilterMethod", "1"},
      {"AskProcedure", "1"}, {"ArrowAction", "24"},    {"DeleteAction", "1"},
      {"EnterAction", "0"},  {"FocusLossAction", "0"}, {"TabAction", "0"},
      {"EIPInsert", "0"}};
  return defaults;
}

void cutExtension(std::string& name) {
  // Trailing spaces are trimmed first. A dot at position 0 is not taken as an extension, so
  // ".profile" stays as it is.
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot >= 1)
    name.erase(dot);
}

std::string extension(const std::string& name) {
  std::string n = name;
  while (!n.empty() && n.back() == ' ')
    n.pop_back();
  std::size_t dot = n.rfind('.');
  if (dot == std::string::npos || dot < 1)
    return {};
  // At most 20 characters after the last dot, lower-cased: "Data.TPS  " gives "tps".
  return lowerAscii(n.substr(dot + 1, 20));
}

} // namespace ptl
