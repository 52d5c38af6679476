/*
 * Implements the generic browser of one data file. INIT binds the object to its file and relation
 * managers and derives its key sort order. It also trims external field names, finds the field
 * prefix and fixes the CSV separator. ADDRELATEDBROWSER builds, for each related table, the filter
 * that links it to the current record, and keeps the related queue sorted. BROWSE hands the object
 * to the BrowseRunner service of the file's session. The remaining helpers resolve key components
 * and field types against the file descriptor and the field queue.
 */
#include "tablebrowser/catalogue/pro_browse.h"
#include "platform/base/fixed_string.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/descriptor.h"
#include "ui/attribute_store.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <iostream>

namespace ptl {

namespace {

// Only trailing spaces are removed, as fixed-length strings pad with them; leading spaces stay.
std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// The system's list separator: where the decimal point is a comma, lists are separated by
// semicolons.
std::string systemListSeparator() {
  // Reads the current C locale: a "," decimal point gives ";", anything else, including a missing
  // locale, gives ",".
  const std::lconv* lc = std::localeconv();
  if (lc && lc->decimal_point && std::string(lc->decimal_point) == ",")
    return ";";
  return ",";
}

} // namespace

// The locale-derived separator is the default; INIT replaces it with a non-blank CSVSeparator
// setting.
PROBROWSECLASS::PROBROWSECLASS(UserPort* port) : m_port(port) {
  std::string sep = systemListSeparator();
  if (!sep.empty())
    CSVSEPARATOR = sep.substr(0, 3);
}

// Prefers the file manager's session and falls back to the relation manager's file; before INIT
// both are null and so is the result.
Session* PROBROWSECLASS::session() const {
  if (FILEMANAGER)
    return &FILEMANAGER->session();
  return BROWSERELATIONMANAGER ? &BROWSERELATIONMANAGER->file().session() : nullptr;
}

void PROBROWSECLASS::say(const std::string& text, const std::string& caption) const {
  // Without a port the message is dropped.
  if (m_port)
    m_port->message(text, caption, Icon::Exclamation, ButtonOk, ButtonOk);
}

void PROBROWSECLASS::showFieldDefQ(const std::string& title) const {
  // A view needs DEBUGON, a field queue, a session and an installed FieldDefViewer; missing any
  // one shows nothing.
  if (!DEBUGON || !FIELDDEFQ)
    return;
  if (Session* s = session())
    if (const FieldDefView show = s->service<FieldDefViewer>().show)
      show(*FIELDDEFQ, title, m_port);
}

void PROBROWSECLASS::INIT(const std::string& label, RelationManager* relations, FileManager* file,
                          int key, int locatorField, FieldDefQueue* fields,
                          const std::string& prefix, BrowserListQueue* browsers,
                          PROATTRIBUTECLASS* settings, IniManager* ini, ErrorHandler* errors) {
  FILELABEL = label;
  BROWSERELATIONMANAGER = relations;
  FILEMANAGER = file;
  // FILE points at the file manager's descriptor and is null when no manager is given.
  FILE = file ? &file->desc() : nullptr;
  BROWSEKEY = key;
  LOCATORFIELD = locatorField;
  FIELDDEFQ = fields;
  FILEPREFIX = prefix;
  BROWSERLISTQ = browsers;
  BROWSEATTRIBUTE = settings;
  INIMGR = ini;
  ERRORMGR = errors;

  // Reset first so that a second INIT with an invalid key keeps nothing from the previous key.
  ISPRIMARYKEY = 0;
  KEYSORTCOMPONENTS.clear();
  // An out-of-range key leaves ISPRIMARYKEY at 0 and KEYSORTCOMPONENTS empty.
  if (FILE && key >= 0 && key < static_cast<int>(FILE->keys.size())) {
    const KeyDesc& k = FILE->keys[static_cast<std::size_t>(key)];
    ISPRIMARYKEY = k.primary ? 1 : 0;
    // Every component ascending, whatever the key's direction: the order appended to another
    // key's is a tie-break only.
    std::string order;
    // For components labelled "P:A" and "P:B" the order is "+P:A,+P:B".
    for (int c : k.components)
      order += (order.empty() ? "+" : ",+") + FILE->fieldLabel(c);
    KEYSORTCOMPONENTS = order;
  }
  if (FIELDDEFQ)
    for (FIELDDEFQTYPE& f : *FIELDDEFQ) {
      // Everything from the first '|' on is dropped: "X|Y" becomes "X", and a name without '|' is
      // left as it is.
      std::string ext = f.EXTERNALNAME.str();
      if (auto bar = ext.find('|'); !ext.empty() && bar != std::string::npos)
        f.EXTERNALNAME = ext.substr(0, bar);
    }
  // The first field label with a colon past its first character gives the prefix: "P01:Code" gives
  // "P01", and ":Code" is skipped.
  if (FILEPREFIX.blank() && FILE)
    for (std::size_t n = 0; n < FILE->fields.size(); ++n) {
      std::string l = FILE->fieldLabel(static_cast<int>(n));
      if (auto colon = l.find(':'); colon != std::string::npos && colon > 0) {
        FILEPREFIX = l.substr(0, colon);
        break;
      }
    }
  // A blank prefix is only reported; INIT goes on, and FIELDTYPE then matches such fields only by
  // external name.
  if (FILEPREFIX.blank())
    say("Cannot extract prefix for:|" + (FILE ? FILE->messageName : label), "Prefix unknown");
  showFieldDefQ("Init SELF.FieldDefQ");
  if (BROWSEATTRIBUTE) {
    // The setting is trimmed and cut to three characters; a blank setting keeps the locale
    // separator.
    std::string sep = clip(BROWSEATTRIBUTE->VALUE("CSVSeparator"));
    if (!sep.empty())
      CSVSEPARATOR = sep.substr(0, 3);
  }
  // Falls back to "," after the warning.
  if (CSVSEPARATOR.blank()) {
    say("Blank SELF.CSVSeparator", "Init");
    CSVSEPARATOR = ",";
  }
}

void PROBROWSECLASS::ADDRELATEDBROWSER(const std::string& relatedLabel,
                                       const std::string& relationType,
                                       const std::string& fileKeyField,
                                       const std::string& linkField, int fileKey, int keyField,
                                       int relationKey, int locatorField, PROBROWSECLASS* browser) {
  RELATEDBROWSERQTYPE r;
  r.RELATEDFILENAME = relatedLabel;
  r.FILERELATIONTYPE = relationType;
  r.FILEKEYFIELD = fileKeyField;
  r.FILEKEYFIELDLINK = linkField;
  r.FILEKEY = fileKey;
  r.KEYFIELD = keyField;
  r.RELATIONKEY = relationKey;
  r.LOCATORFIELD = locatorField;
  r.BROWSER = browser;

  // The related key's no-case property; an object not yet bound reads as case-sensitive.
  bool noCase = false;
  // The key must belong to the related object's file and be in range, or the comparison stays
  // case-sensitive.
  if (browser && browser->FILE && relationKey >= 0 &&
      relationKey < static_cast<int>(browser->FILE->keys.size()))
    noCase = browser->FILE->keys[static_cast<std::size_t>(relationKey)].nocase;
  // Both lists are split on "," and paired by position; a field with no counterpart pairs with an
  // empty link.
  std::vector<std::string> mine = EXTRACTFIELDTOQ(r.FILEKEYFIELD.str(), ",");
  std::vector<std::string> theirs = EXTRACTFIELDTOQ(r.FILEKEYFIELDLINK.str(), ",");
  std::string filter;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    std::string field = clip(mine[i]);
    std::string link = i < theirs.size() ? clip(theirs[i]) : std::string();
    std::string type = FIELDTYPE(field);
    // Only text types are wrapped in UPPER, and only for a no-case key. For field "A:Code" and
    // link "B:Code" this gives "UPPER(B:Code) = UPPER(A:Code)"; any other case gives "B:Code =
    // A:Code".
    bool text = type == "STRING" || type == "CSTRING" || type == "PSTRING" || type == "GROUP";
    std::string condition =
        text && noCase ? "UPPER(" + link + ") = UPPER(" + field + ")" : link + " = " + field;
    // Each condition is cut to 256 characters before the conditions are joined with " AND ".
    filter += (filter.empty() ? "" : " AND ") + condition.substr(0, 256);
  }
  r.FILTER = filter;

  // Sorts by relation type and then by label; as '1' sorts before 'M', the "1:MANY" entries come
  // before "MANY:1".
  auto before = [](const RELATEDBROWSERQTYPE& a, const RELATEDBROWSERQTYPE& b) {
    if (a.FILERELATIONTYPE.view() != b.FILERELATIONTYPE.view())
      return a.FILERELATIONTYPE.view() < b.FILERELATIONTYPE.view();
    return a.RELATEDFILENAME.view() < b.RELATEDFILENAME.view();
  };
  // upper_bound places a new entry after any equal ones, so duplicates stay in the order they were
  // added.
  RELATEDBROWSERQ.insert(
      std::upper_bound(RELATEDBROWSERQ.begin(), RELATEDBROWSERQ.end(), r, before), r);
}

void PROBROWSECLASS::BROWSE(const BrowseArguments& arguments) {
  DEBUGOUTPUT("Browse", "Begin");
  // A set relation manager means INIT has run with it, which also guarantees session() below is
  // non-null.
  if (!BROWSERELATIONMANAGER) {
    say("ProBrowseClass not initialized", "Cannot Browse");
    return;
  }
  // Without an installed runner nothing opens and BROWSE simply returns.
  if (const Runner run = session()->service<BrowseRunner>().run)
    run(*this, arguments);
  if (DEBUGON && m_port)
    m_port->message("After ThisWindow.Run", "", Icon::None, ButtonOk, ButtonOk);
}

void PROBROWSECLASS::DEBUGOUTPUT(const std::string& place, const std::string& text) const {
  // Output runs only when the flag is exactly 1.
  if (DEBUGOUTPUTON != 1)
    return;
  std::string line = "ProBrowseClass, " + clip(place) + ", " +
                     (FILE ? FILE->messageName : FILELABEL.str()) + ", " + clip(text);
  // Each line goes to standard error, capped at 1024 characters.
  std::cerr << line.substr(0, 1024) << '\n';
}

std::vector<std::string> PROBROWSECLASS::EXTRACTFIELDTOQ(const std::string& text,
                                                         const std::string& delimiter) {
  std::vector<std::string> rows;
  std::string t = clip(text);
  // An empty text gives no rows, and an empty delimiter gives the whole clipped text as one row.
  if (t.empty() || delimiter.empty())
    return t.empty() ? rows : std::vector<std::string>{t};
  std::size_t from = 0;
  for (;;) {
    std::size_t at = t.find(delimiter, from);
    if (at == std::string::npos)
      break;
    rows.push_back(t.substr(from, at - from));
    from = at + delimiter.size();
  }
  // The rest after the last delimiter is always a row: "a,,b" gives "a", "", "b" and "a," gives
  // "a", "". Pieces are not clipped.
  rows.push_back(t.substr(from));
  return rows;
}

std::vector<std::string> PROBROWSECLASS::EXTRACTKEYCOMPONENTSTOQ(int key) const {
  std::vector<std::string> out;
  // An out-of-range key or an unbound object gives no labels.
  if (!FILE || key < 0 || key >= static_cast<int>(FILE->keys.size()))
    return out;
  for (int c : FILE->keys[static_cast<std::size_t>(key)].components)
    out.push_back(FILE->fieldLabel(c).substr(0, 80));
  return out;
}

std::string PROBROWSECLASS::FIELDTYPE(const std::string& fieldName) const {
  if (!FIELDDEFQ)
    return {};
  // Matching ignores case: with prefix "P01" and FIELDNAME "Code", the name "p01:CODE" matches, as
  // does a non-blank external name. The first match wins.
  std::string name = lowerAscii(clip(fieldName));
  std::string prefix = lowerAscii(FILEPREFIX.str());
  std::string type;
  for (const FIELDDEFQTYPE& f : *FIELDDEFQ) {
    if (name == prefix + ":" + lowerAscii(f.FIELDNAME.str()) ||
        (!f.EXTERNALNAME.blank() && name == lowerAscii(f.EXTERNALNAME.str()))) {
      type = f.FIELDTYPE.str().substr(0, 20);
      break;
    }
  }
  // Shows the field queue on every lookup when debugging is on, even when no type was found.
  showFieldDefQ("FieldName: " + clip(fieldName) + " FieldType: " + type);
  return type;
}

BYTE PROBROWSECLASS::KEYCOMPONENTSISINKEY(int first, int second) const {
  std::vector<std::string> a = EXTRACTKEYCOMPONENTSTOQ(first);
  std::vector<std::string> b = EXTRACTKEYCOMPONENTSTOQ(second);
  // One shared component is enough to return 1; an invalid key yields no components and so 0.
  for (const auto& x : a)
    for (const auto& y : b)
      if (clip(x) == clip(y))
        return 1;
  return 0;
}

} // namespace ptl
