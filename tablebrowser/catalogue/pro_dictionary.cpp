/*
 * Keeps an attached file list whose entries each share a field list, builds key lists and
 * filter-text tokens, and runs the column picker. ADDFILE and ADDFIELD need SETFILEDEFQ first.
 * ADDFILE pushes a copy of the buffer, so the buffer and the stored entry point to one field list,
 * and ADDFIELD appends through the buffer. SETTOFIELDQ copies a found entry into the buffer to
 * make it current. APPLYTOKENS wraps each token from ADDTOKEN in the delimiters and expands it
 * through REPLACETOKEN. SELECTFIELD hands a SelectFieldForm to the runner, and the form stores its
 * rows in one mutex-guarded pair shared by every picker.
 */
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "platform/base/fixed_string.h"

#include "platform/base/picture.h"
#include "platform/framework/user_port.h"
#include "platform/records/descriptor.h"

#include <cctype>
#include <mutex>

namespace ptl {

void PRODICTIONARYCLASS::error(const std::string& text, const std::string& caption) {
  // Without a port the message is dropped, but the caller still gets its 0.
  if (m_port)
    m_port->message(text, caption, Icon::Exclamation, ButtonOk, ButtonOk);
}

void PRODICTIONARYCLASS::SETFILEDEFQ(FileDefQueue& q) {
  // Only a previous list with entries is freed; the new list is attached as it is.
  if (m_files && !m_files->entries.empty())
    FREEFILEDEFQ(*m_files);
  m_files = &q;
}

void PRODICTIONARYCLASS::FREEFILEDEFQ(FileDefQueue& q) {
  // Resetting drops this entry's hold on its field list; another holder, such as the buffer, keeps
  // it until it lets go too.
  for (auto& e : q.entries)
    e.FIELDQ.reset();
  q.entries.clear();
  // Once the buffer is reset, ADDFIELD fails until ADDFILE or a successful SETTOFIELDQ gives it a
  // field list again.
  q.buffer = FILEDEFQTYPE{};
}

BYTE PRODICTIONARYCLASS::ADDFILE(const std::string& label, const std::string& description,
                                 const std::string& prefix, const std::string& driver) {
  if (!m_files) {
    error("FileDefQ not defined|Do SetFileDefQ first", "Error");
    return 0;
  }
  FILEDEFQTYPE& b = m_files->buffer;
  // Reset first so nothing from the previous current entry carries into the new one.
  b = FILEDEFQTYPE{};
  b.FILENAME = label;
  b.FILEDESCRIPTION = description;
  b.FILEPREFIX = prefix;
  b.FILEDRIVER = driver;
  // Created before the push, so the stored copy and the buffer share this list; ADDFIELD reaches
  // the stored entry only through that sharing.
  b.FIELDQ = std::make_shared<FieldDefQueue>();
  m_files->entries.push_back(b);
  return 1;
}

BYTE PRODICTIONARYCLASS::ADDFIELD(const std::string& name, const std::string& description,
                                  const std::string& type, const std::string& picture,
                                  const std::optional<std::string>& externalName, LONG dim1,
                                  LONG dim2, LONG dim3, LONG dim4) {
  if (!m_files) {
    error("FileDefQ not defined|Do SetFileDefQ first", "Error");
    return 0;
  }
  // Fails after SETFILEDEFQ alone, after FREEFILEDEFQ, or after a SETTOFIELDQ that found nothing.
  if (!m_files->buffer.FIELDQ) {
    error("FieldDefQ not defined", "Error");
    return 0;
  }
  FIELDDEFQTYPE f;
  f.FIELDNAME = name;
  f.FIELDDESCRIPTION = description;
  f.FIELDTYPE = type;
  f.FIELDPICTURE = picture;
  f.EXTERNALNAME = externalName.value_or("");
  f.DIM1 = dim1;
  f.DIM2 = dim2;
  f.DIM3 = dim3;
  f.DIM4 = dim4;
  // Appends to whichever entry's list the buffer shares: the file added last, or the one
  // SETTOFIELDQ found.
  m_files->buffer.FIELDQ->push_back(f);
  return 1;
}

BYTE PRODICTIONARYCLASS::SETTOFIELDQ(const std::string& label) {
  if (!m_files)
    return 0;
  for (const auto& e : m_files->entries) {
    // The label is turned into the same String<64> type as FILENAME before the views are compared.
    if (e.FILENAME.view() == String<64>(label).view()) {
      // The copy shares the entry's field list, so a later ADDFIELD extends the found file.
      m_files->buffer = e;
      return 1;
    }
  }
  // On a miss nothing stays current.
  m_files->buffer = FILEDEFQTYPE{};
  return 0;
}

namespace {

// Carriage return and line feed count as separators, so no extra blank is added next to a line
// break.
bool isBlankOrBreak(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}

} // namespace

void PRODICTIONARYCLASS::FREEKEYQ(KeyQueue& keys) {
  for (auto& k : keys)
    k.KEYCOMPONENTQ.reset();
  keys.clear();
}

void PRODICTIONARYCLASS::BUILDKEYQ(const FileDesc& file, KeyQueue& keys, BYTE removePrefix,
                                   BYTE lowerCase) {
  // Earlier keys are released first, so the list holds only this file's keys.
  FREEKEYQ(keys);
  for (std::size_t n = 0; n < file.keys.size(); ++n) {
    const KeyDesc& kd = file.keys[n];
    KEYQTYPE k;
    k.KEY = static_cast<int>(n);
    // A key without its own label gets the prefix and name, e.g. prefix "A01" and name "Code" give
    // "A01:Code".
    std::string label = kd.label.empty() ? file.prefix + ":" + kd.name : kd.label;
    k.KEYNAME = kd.name;
    k.DUP = kd.unique ? 0 : 1;
    k.OPT = 0;
    k.NOCASE = kd.nocase ? 1 : 0;
    k.PRIMARY = kd.primary ? 1 : 0;
    k.KEYCOMPONENTQ = std::make_shared<KeyComponentQueue>();
    // The prefix of the key's label (its text up to the first ":" after the first character),
    // which the components' labels carry too.
    std::size_t p = label.size() > 1 ? label.find(':', 1) : std::string::npos;
    // For "A01:Code" the colon is at index 3, so prefixLength is 4 and the key label becomes
    // "Code"; a label with no colon after its first character has no prefix.
    std::size_t prefixLength = p == std::string::npos ? 0 : p + 1;
    std::string keyLabel = label;
    if (removePrefix && prefixLength > 0)
      keyLabel = keyLabel.substr(prefixLength);
    if (lowerCase)
      keyLabel = lowerAscii(keyLabel);
    k.KEYLABEL = keyLabel;

    std::string order, components;
    for (int field : kd.components) {
      // Each component is a 0-based index into file.fields; FIELDNO gives it 1-based.
      const FieldDesc& fd = file.fields[static_cast<std::size_t>(field)];
      KEYCOMPONENTQTYPE c;
      c.FIELDNO = field + 1;
      c.ISSTRING = fd.type == FieldType::String || fd.type == FieldType::CString;
      c.ASCENDING = 1; // the declarations order every component ascending
      std::string fieldLabel = file.fieldLabel(field);
      // The order text uses the full label before lower-casing or prefix removal, so it keeps
      // both; case-insensitive keys wrap string fields in UPPER().
      std::string item = k.NOCASE && c.ISSTRING ? "UPPER(" + fieldLabel + ")" : fieldLabel;
      std::string sign = c.ASCENDING ? "+" : "-";
      order += (order.empty() ? "" : ", ") + sign + item;
      if (lowerCase)
        fieldLabel = lowerAscii(fieldLabel);
      // Cut by the key label's prefix length, not the field's own; std::min keeps substr in range
      // for a shorter label, e.g. 4 turns "a01:code" into "code".
      if (removePrefix && prefixLength > 0)
        fieldLabel = fieldLabel.substr(std::min(prefixLength, fieldLabel.size()));
      c.FIELDLABEL = fieldLabel;
      components += (components.empty() ? "" : ", ") + sign + fieldLabel;
      k.KEYCOMPONENTQ->push_back(c);
    }
    k.KEYORDER = order;
    k.KEYCOMPONENTS = components;
    keys.push_back(std::move(k));
  }
}

void PRODICTIONARYCLASS::INIT() {
  // Only blank delimiters are restored; any others set are kept.
  if (BEGINDELIMITER.blank())
    BEGINDELIMITER = "<";
  if (ENDDELIMITER.blank())
    ENDDELIMITER = ">";
}

void PRODICTIONARYCLASS::ADDTOKEN(const std::string& token, const std::string& replacement,
                                  const std::optional<std::string>& picture,
                                  const std::optional<BYTE>& justify) {
  TOKENREPLACEQTYPE t;
  t.TOKEN = token;
  t.REPLACEVALUE = replacement;
  // Unset optional arguments keep the defaults: a blank picture and JUSTIFY 0.
  if (picture)
    t.PICTURE = *picture;
  if (justify)
    t.JUSTIFY = *justify;
  m_tokens.push_back(t);
}

void PRODICTIONARYCLASS::REPLACETOKEN(std::string& text, const std::string& token,
                                      const std::string& value, std::size_t maxSize) {
  // Trailing blanks are ignored in the search and do not reach the result.
  std::string_view clippedText(text);
  while (!clippedText.empty() && clippedText.back() == ' ')
    clippedText.remove_suffix(1);
  // Empty text or token leaves text untouched, trailing blanks included.
  if (clippedText.empty() || token.empty())
    return;
  std::string out;
  std::size_t from = 0;
  const std::size_t limit = maxSize ? maxSize : std::string::npos;
  for (;;) {
    // The search resumes after the token in the original text, so an inserted value is never
    // searched again.
    std::size_t at = clippedText.find(token, from);
    if (at == std::string::npos)
      break;
    std::string piece = std::string(clippedText.substr(from, at - from)) + value;
    // E.g. limit 10, 8 characters built and a 5-character piece: text becomes those 8 characters
    // and the rest is dropped.
    if (out.size() + piece.size() > limit) {
      // What does not fit ends the text where the building stopped.
      text = out;
      return;
    }
    out += piece;
    from = at + token.size();
  }
  std::string_view rest = clippedText.substr(from);
  // A tail that does not fit is dropped whole, not cut.
  if (out.size() + rest.size() <= limit)
    out += rest;
  text = out;
}

void PRODICTIONARYCLASS::APPLYTOKENS(std::string& text, const Evaluator& evaluate) const {
  for (const TOKENREPLACEQTYPE& t : m_tokens) {
    std::string search = BEGINDELIMITER.str() + t.TOKEN.str() + ENDDELIMITER.str();
    // Without an evaluator, or without a value, the delimited token stays in the text.
    std::optional<std::string> value = evaluate ? evaluate(t.REPLACEVALUE.str()) : std::nullopt;
    if (!value)
      continue;
    std::string v = value->substr(0, 512);
    if (!t.PICTURE.blank())
      v = formatText(t.PICTURE.str(), v);
    if (t.JUSTIFY == 1)
      v = trimmed(v) + std::string(v.size() - trimmed(v).size(), ' ');
    while (!v.empty() && v.back() == ' ')
      v.pop_back();
    // The search text is cut to 64 characters, and no size limit is passed.
    REPLACETOKEN(text, search.substr(0, 64), v);
  }
}

std::size_t PRODICTIONARYCLASS::INSERTTOKENINTOTEXT(const std::string& token, std::string& text,
                                                    std::size_t caret, std::size_t maxSize) const {
  // The caret is 1-based and clamped to 1 through size + 1.
  if (caret < 1)
    caret = 1;
  if (caret > text.size() + 1)
    caret = text.size() + 1;
  const std::string insertion = BEGINDELIMITER.str() + token + ENDDELIMITER.str();
  std::string before, after;
  // E.g. "a=b" with caret 3 and token "Code": before "a= ", after " b", text "a= <Code> b", new
  // caret 3 + 6 + 1 = 10, the blank after the token.
  if (caret > 1) {
    before = text.substr(0, caret - 1);
    if (!isBlankOrBreak(before.back()))
      before += ' ';
  }
  if (caret <= text.size()) {
    after = text.substr(caret - 1);
    if (!isBlankOrBreak(after.front()))
      after = " " + after;
  }
  std::size_t newCaret;
  if (!before.empty()) {
    text = before + insertion + after;
    newCaret = before.size() + insertion.size() + 1;
  } else {
    text = insertion + after;
    newCaret = text.size() + 1;
  }
  // Truncation can cut the token; the return is clamped to stay within the shortened text.
  if (maxSize && text.size() > maxSize)
    text.resize(maxSize);
  return std::min(newCaret, text.size() + 1);
}

// ---- the column picker ----

namespace {

// Function-local statics give one mutex and one rows value for the whole program, created on first
// use.
std::mutex& selectFieldRowsMutex() {
  static std::mutex m;
  return m;
}

SelectFieldRows& rememberedRows() {
  static SelectFieldRows rows;
  return rows;
}

} // namespace

SelectFieldRows selectFieldRows() {
  std::lock_guard lock(selectFieldRowsMutex());
  // A copy is taken under the lock, so callers never touch the shared value.
  return rememberedRows();
}

void setSelectFieldRows(SelectFieldRows rows) {
  std::lock_guard lock(selectFieldRowsMutex());
  rememberedRows() = rows;
}

SelectFieldForm::SelectFieldForm(const FileDefQueue& files, const std::string& result,
                                 bool withPrefix)
    : m_files(files), m_withPrefix(withPrefix) {
  SelectFieldRows rows = selectFieldRows();
  // A result that names a column ("A01:AnimalCode") opens on it.
  if (const std::size_t colon = result.size() > 1 ? result.find(':', 1) : std::string::npos;
      !clipped(result).empty() && colon != std::string::npos) {
    // The text before the colon is stored as a 10-character prefix and the text after it as a
    // 30-character name; both are compared clipped.
    const String<10> prefix(result.substr(0, colon));
    const String<30> name(result.substr(colon + 1));
    for (std::size_t f = 0; f < files.entries.size(); ++f) {
      const FILEDEFQTYPE& file = files.entries[f];
      if (file.FILEPREFIX.clip() != prefix.clip())
        continue;
      // The file row is set even when no field matches, and then the remembered field row stays.
      rows.file = static_cast<LONG>(f + 1);
      if (file.FIELDQ)
        for (std::size_t n = 0; n < file.FIELDQ->size(); ++n)
          if ((*file.FIELDQ)[n].FIELDNAME.clip() == name.clip()) {
            rows.field = static_cast<LONG>(n + 1);
            break;
          }
      // The first file with the prefix wins.
      break;
    }
  }
  // No match and nothing remembered: first file, first field.
  if (rows.file == 0)
    rows = {1, 1};
  if (files.entries.empty())
    return;
  // Rows remembered from another picker's files may lie beyond these.
  const int file = rows.file <= static_cast<LONG>(files.entries.size()) ? rows.file - 1 : 0;
  chooseFile(file);
  // A field row outside this file's fields leaves the first field that chooseFile picked.
  if (rows.field >= 1 && rows.field <= static_cast<LONG>(m_fields.size()))
    m_fieldRow = rows.field - 1;
}

void SelectFieldForm::chooseFile(int row) {
  // Out-of-range rows are ignored and the current file stays.
  if (row < 0 || row >= static_cast<int>(m_files.entries.size()))
    return;
  m_fileRow = row;
  const FILEDEFQTYPE& file = m_files.entries[static_cast<std::size_t>(row)];
  // A file without a field list gets an empty copy and no field row.
  m_fields = file.FIELDQ ? *file.FIELDQ : FieldDefQueue{};
  m_fieldRow = m_fields.empty() ? -1 : 0;
}

void SelectFieldForm::chooseField(int row) {
  // Any out-of-range row, -1 included, means no field.
  m_fieldRow = row >= 0 && row < static_cast<int>(m_fields.size()) ? row : -1;
}

std::string SelectFieldForm::fieldText(int row) const {
  if (m_fileRow < 0 || row < 0 || row >= static_cast<int>(m_fields.size()))
    return {};
  const FILEDEFQTYPE& file = m_files.entries[static_cast<std::size_t>(m_fileRow)];
  std::string text = m_fields[static_cast<std::size_t>(row)].FIELDNAME.str();
  // E.g. prefix "A01", name "Code", file "Animals", both options on: "Animals.A01:Code".
  if (m_withPrefix && !file.FILEPREFIX.blank())
    text = file.FILEPREFIX.str() + ":" + text;
  if (attachTable)
    text = file.FILENAME.str() + "." + text;
  return text.substr(0, 128);
}

void SelectFieldForm::choose(std::string text) {
  m_chosen = std::move(text);
  // Rows are stored 1-based, so a missing field row (-1) is stored as 0, meaning none.
  setSelectFieldRows({m_fileRow + 1, m_fieldRow + 1});
}

void SelectFieldForm::selectFile() {
  if (m_fileRow >= 0)
    choose(m_files.entries[static_cast<std::size_t>(m_fileRow)].FILENAME.str());
}

bool SelectFieldForm::select() {
  if (m_fileRow < 0)
    return false;
  // Table mode needs a file but no field.
  if (type == SelectFieldType::Table) {
    selectFile();
    return true;
  }
  if (m_fieldRow < 0)
    return false;
  if (type == SelectFieldType::Column) {
    choose(fieldText(m_fieldRow));
    return true;
  }
  std::string all;
  // Fields a, b, c with row 1 and prefix "A01" give "A01:b, A01:c"; with onNewLine each ", " is
  // followed by "\r\n".
  for (int f = m_fieldRow; f < static_cast<int>(m_fields.size()); ++f)
    all += (f == m_fieldRow ? "" : onNewLine ? ", \r\n" : ", ") + fieldText(f);
  choose(all);
  return true;
}

BYTE PRODICTIONARYCLASS::SELECTFIELD(const FileDefQueue& files, std::string& result,
                                     BYTE withPrefix) {
  // Without a runner nothing opens and result is left untouched.
  if (!RUNSELECTFIELD)
    return 0;
  SelectFieldForm form(files, result, withPrefix != 0);
  RUNSELECTFIELD(form);
  // Closing without a choice leaves result as it was.
  if (!form.chosen())
    return 0;
  result = *form.chosen();
  return 1;
}

} // namespace ptl
