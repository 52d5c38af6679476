/*
 * Builds the table chooser's rows from a file description, leaving out files that have no key, and
 * holds the small pieces of state the chooser window needs. dictionaryChooserRows fills the list
 * through chooserRows and columnCount. rowOfLabel turns the start-up label and the remembered
 * label into rows. previousTable reads the last label from the INI file and rememberTable writes
 * it. TypeAhead lower-cases its labels once and keeps its own search text, and each of its methods
 * takes and returns a 1-based row.
 */
#include "tablebrowser/catalogue/table_chooser.h"
#include "platform/base/fixed_string.h"

#include "data/dictionary.h"
#include "platform/framework/ini_manager.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "ui/attribute_store.h"

#include <cctype>

namespace ptl {

namespace {

// Every label comparison in this file goes through this, so matches ignore case.
std::string lowerClipped(std::string_view s) {
  return lowerAscii(clipped(s));
}

} // namespace

LONG columnCount(const FieldDefQueue& fields) {
  LONG n = 0;
  for (const FIELDDEFQTYPE& f : fields) {
    // Only the leading non-zero dimensions count: DIM1=3, DIM2=4, DIM3=0 adds 12, and a field with
    // DIM1=0 is one column whatever its other dimensions hold.
    if (f.DIM1 == 0)
      n += 1;
    else if (f.DIM2 == 0)
      n += f.DIM1;
    else if (f.DIM3 == 0)
      n += f.DIM1 * f.DIM2;
    else if (f.DIM4 == 0)
      n += f.DIM1 * f.DIM2 * f.DIM3;
    else
      n += f.DIM1 * f.DIM2 * f.DIM3 * f.DIM4;
  }
  return n;
}

std::vector<FILEQROW> chooserRows(const FileDefQueue& files,
                                  const std::function<bool(const std::string& label)>& listed) {
  std::vector<FILEQROW> rows;
  LONG i = 0;
  for (const FILEDEFQTYPE& e : files.entries) {
    // i counts every entry before the filter runs, so NO keeps the position in the description:
    // with three files and the second left out, the rows are numbered 1 and 3.
    ++i;
    std::string label(clipped(e.FILENAME.view()));
    if (listed && !listed(label))
      continue;
    FILEQROW row;
    row.NO = i;
    row.FILENAME = label;
    row.FILEPREFIX = std::string(clipped(e.FILEPREFIX.view()));
    row.FILEDRIVER = std::string(clipped(e.FILEDRIVER.view()));
    // A file with no field queue shows 0 columns.
    row.COLUMNS = e.FIELDQ ? columnCount(*e.FIELDQ) : 0;
    row.FILEDESCRIPTION = std::string(clipped(e.FILEDESCRIPTION.view()));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<FILEQROW> dictionaryChooserRows() {
  FileDefQueue files;
  PRODICTIONARYCLASS dictionary;
  dictionary.SETFILEDEFQ(files);
  LoadDictionaryDescription(dictionary);
  // A file without a key has no order to browse it in.
  auto hasKeys = [](const std::string& label) {
    // The label is looked up in dictionaryFiles by message name or by label, ignoring case; the
    // first match decides, and a label that matches nothing is left out.
    const std::string wanted = lowerClipped(label);
    for (const FileDesc* f : dictionaryFiles())
      if (lowerClipped(f->messageName) == wanted || lowerClipped(f->label) == wanted)
        return !f->keys.empty();
    return false;
  };
  std::vector<FILEQROW> rows = chooserRows(files, hasKeys);
  // The queue is freed only after chooserRows has built the rows, since the rows are read from
  // each entry, FIELDQ included.
  dictionary.FREEFILEDEFQ(files);
  return rows;
}

int rowOfLabel(const std::vector<FILEQROW>& rows, std::string_view label) {
  const std::string wanted = lowerClipped(label);
  // A blank label never matches, not even a row whose label is blank too.
  if (wanted.empty())
    return 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (lowerClipped(rows[i].FILENAME) == wanted)
      return static_cast<int>(i) + 1;
  return 0;
}

std::string previousTable(const IniManager& ini) {
  return std::string(clipped(ini.fetch(kPreviousTableSection, kPreviousTableEntry)));
}

void rememberTable(IniManager& ini, std::string_view label) {
  // Clipping comes first, so a label that clips to nothing does not overwrite the stored one.
  label = clipped(label);
  if (label.empty())
    return;
  ini.update(kPreviousTableSection, kPreviousTableEntry, std::string(label));
}

void initBrowseSettings(PROATTRIBUTECLASS& settings, const std::string& folder) {
  settings.INIT("browse", folder);
  // Loading before the ADD calls lets values already in the file stand, as the header describes,
  // and SAVE then writes the defaults that were missing.
  settings.LOAD();
  settings.ADD("CSVSeparator", "");
  settings.ADD("DisableColumns", "");
  settings.ADD("FilterMethod", "1");
  settings.ADD("AskProcedure", "1");
  settings.ADD("ArrowAction", "24");
  settings.ADD("DeleteAction", "1");
  settings.ADD("EnterAction", "0");
  settings.ADD("FocusLossAction", "0");
  settings.ADD("TabAction", "0");
  settings.ADD("EIPInsert", "0");
  settings.SAVE();
}

TypeAhead::TypeAhead(std::vector<std::string> labels) : m_labels(std::move(labels)) {
  // Labels are lowered once here and type lowers each key, so search compares lower case with
  // lower case.
  for (std::string& l : m_labels)
    l = lowerClipped(l);
}

int TypeAhead::type(char c, int current) {
  // Only letters and digits extend the text, and the text stops growing at kMaxLength (80)
  // characters.
  if (!std::isalnum(static_cast<unsigned char>(c)) || length() >= kMaxLength)
    return current;
  m_text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return search(current);
}

int TypeAhead::backspace(int current) {
  if (m_text.empty())
    return current;
  m_text.pop_back();
  return search(current);
}

int TypeAhead::next(int current) {
  const int rows = static_cast<int>(m_labels.size());
  if (rows == 0)
    return current;
  // Past the last row, or with no row, F3 starts again at row 1. With an empty search text, search
  // returns this moved row unchanged, so F3 then simply steps down the list.
  const int moved = current >= rows || current < 1 ? 1 : current + 1;
  const int found = search(moved);
  return found;
}

int TypeAhead::search(int current) const {
  const int rows = static_cast<int>(m_labels.size());
  if (m_text.empty() || rows == 0)
    return current;
  // Example: with labels fla01, flc01, fls10 and text "s" from row 2, row 2 fails and row 3
  // matches. With text "a" from row 3, row 3 fails and the wrap-around loop finds row 1.
  const int from = current < 1 || current > rows ? 1 : current;
  for (int r = from; r <= rows; ++r)
    if (m_labels[static_cast<std::size_t>(r - 1)].find(m_text) != std::string::npos)
      return r;
  for (int r = 1; r <= from; ++r)
    if (m_labels[static_cast<std::size_t>(r - 1)].find(m_text) != std::string::npos)
      return r;
  return current;
}

} // namespace ptl
