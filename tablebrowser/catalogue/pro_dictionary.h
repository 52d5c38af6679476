#pragma once
// The table browser's description of the data dictionary: every data file with its fields, as the
// data library describes them; the key list of a file with a sort-order text per key; and the
// tokens of a filter text (a field name between delimiters, replaced by the field's value); and
// the column picker SELECTFIELD, whose window is select_field_window.h.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class UserPort;
struct FileDesc;

struct FIELDDEFQTYPE {
  String<64> FIELDNAME;
  String<80> FIELDDESCRIPTION;
  String<15> FIELDTYPE;
  String<30> FIELDPICTURE;
  String<64> EXTERNALNAME;
  LONG DIM1 = 0, DIM2 = 0, DIM3 = 0, DIM4 = 0;
};
using FieldDefQueue = std::vector<FIELDDEFQTYPE>;

struct FILEDEFQTYPE {
  String<64> FILENAME;
  String<80> FILEDESCRIPTION;
  String<15> FILEPREFIX;
  String<30> FILEDRIVER;
  std::shared_ptr<FieldDefQueue> FIELDQ;
};

// The file list: its entries, and the entry buffer that names the current entry.
struct FileDefQueue {
  std::vector<FILEDEFQTYPE> entries;
  FILEDEFQTYPE buffer;
};

// One component of a key, in key order.
struct KEYCOMPONENTQTYPE {
  String<64> FIELDLABEL; // "A01:AnimalCode", or "animalcode" without prefix and lower-cased
  String<64> FIELDNAME;  // the field's external name (blank: our files have none)
  BYTE ISSTRING = 0;
  BYTE ASCENDING = 1;
  LONG FIELDNO = 0; // 1-based field number in the record
};
using KeyComponentQueue = std::vector<KEYCOMPONENTQTYPE>;

// One key of a file, in key order.
struct KEYQTYPE {
  int KEY = -1; // the key's number in the file's descriptor (0-based)
  String<64> KEYLABEL;
  String<64> KEYNAME;
  BYTE DUP = 0, OPT = 0, NOCASE = 0, PRIMARY = 0;
  std::shared_ptr<KeyComponentQueue> KEYCOMPONENTQ;
  String<512> KEYCOMPONENTS; // "+animalcode, +date"
  String<512> KEYORDER;      // "+UPPER(T10:AnimalCode), +T10:Date"
};
using KeyQueue = std::vector<KEYQTYPE>;

struct TOKENREPLACEQTYPE {
  String<64> TOKEN;
  String<256> REPLACEVALUE; // an expression, usually a field label ("A01:AnimalCode")
  String<40> PICTURE;
  BYTE JUSTIFY = 0; // 1: the value is left-justified
};

// ---- the column picker ----

// What SELECTFIELD gives: one column, the table's name, or all columns from the chosen one on.
enum class SelectFieldType : BYTE { Column = 1, Table = 2, AllColumns = 3 };

// The file row and the field row last chosen in SELECTFIELD (from 1; 0 while none was), kept for
// the whole program and shared by every picker, whatever window or thread opens it.
struct SelectFieldRows {
  LONG file = 0;
  LONG field = 0;
  bool operator==(const SelectFieldRows&) const = default;
};
SelectFieldRows selectFieldRows();
void setSelectFieldRows(SelectFieldRows rows);

// One SELECTFIELD while its window is open: the files, the current file's fields, the rows
// chosen and the choices of the window; its window shows it and calls the buttons' actions.
class SelectFieldForm {
public:
  // Opens on the file and field that `result` names ("A01:AnimalCode"), else on the rows last
  // chosen, else on the first file and its first field.
  SelectFieldForm(const FileDefQueue& files, const std::string& result, bool withPrefix);

  const FileDefQueue& files() const { return m_files; }
  // The file row and the field row (from 0); no field row (-1) while none is chosen.
  int fileRow() const { return m_fileRow; }
  int fieldRow() const { return m_fieldRow; }
  // The field list: a copy of the current file's fields.
  const FieldDefQueue& fields() const { return m_fields; }

  SelectFieldType type = SelectFieldType::Column;
  bool onNewLine = false;   // "All Columns" joins with a new line after each ", "
  bool attachTable = false; // the table's name and "." before each column

  // Another file chosen: its fields are listed and the first is chosen.
  void chooseFile(int row);
  void chooseField(int row);
  // The text of one field of the current file: its name, after the file's prefix and ":" with
  // the prefix, and after the file's name and "." with "Attach Table"; at most 128 characters.
  std::string fieldText(int row) const;
  // The select button: true with the choice made (the window closes); false when the mode needs
  // a field and none is chosen (the field list takes the focus).
  bool select();
  // The file button: the file's name is the choice.
  void selectFile();
  // The choice, once made.
  const std::optional<std::string>& chosen() const { return m_chosen; }

private:
  void choose(std::string text);

  const FileDefQueue& m_files;
  bool m_withPrefix;
  int m_fileRow = -1;
  int m_fieldRow = -1;
  FieldDefQueue m_fields;
  std::optional<std::string> m_chosen;
};

// Shows a picker until the user chooses or closes it (SELECTFIELD's window).
using SelectFieldRunner = std::function<void(SelectFieldForm&)>;

class PRODICTIONARYCLASS {
public:
  explicit PRODICTIONARYCLASS(UserPort* port = nullptr) : m_port(port) {}

  // Attaches the file list; one that already has entries is freed first.
  void SETFILEDEFQ(FileDefQueue& q);
  FileDefQueue* FILEDEFQ() const { return m_files; }

  // Appends a file with an empty field list and leaves it current. 1 on success, 0 with a message.
  BYTE ADDFILE(const std::string& label, const std::string& description, const std::string& prefix,
               const std::string& driver);
  // Appends a field to the file added last. 1 on success, 0 with a message.
  BYTE ADDFIELD(const std::string& name, const std::string& description, const std::string& type,
                const std::string& picture, const std::optional<std::string>& externalName = {},
                LONG dim1 = 0, LONG dim2 = 0, LONG dim3 = 0, LONG dim4 = 0);
  // Makes the entry of `label` current (exact, case-sensitive match); 1 when found.
  BYTE SETTOFIELDQ(const std::string& label);
  void FREEFILEDEFQ(FileDefQueue& q);

  // ---- keys ----
  // Rebuilds the key list of a file from its declaration; with `removePrefix` the labels lose
  // their prefix, with `lowerCase` they are lower-cased (the sort-order text keeps both).
  void BUILDKEYQ(const FileDesc& file, KeyQueue& keys, BYTE removePrefix, BYTE lowerCase);
  void FREEKEYQ(KeyQueue& keys);

  // ---- tokens ----
  String<1> BEGINDELIMITER = "<";
  String<1> ENDDELIMITER = ">";
  LONG MAXBUFSIZE = 0;
  BYTE ENABLETEXTHISTORY = 0;
  String<80> ROOTTAG = "Filters";
  String<80> STARTTAG = "Filter";
  const std::vector<TOKENREPLACEQTYPE>& TOKENREPLACEQ() const { return m_tokens; }

  // Restores the default delimiters where blank.
  void INIT();
  void ADDTOKEN(const std::string& token, const std::string& replacement,
                const std::optional<std::string>& picture = {},
                const std::optional<BYTE>& justify = {});
  void CLEARTOKENS() { m_tokens.clear(); }
  // Replaces every delimited token in `text` by the value of its replacement, as `evaluate` gives
  // it (the value of a field label, say); a token without a value is left as it is.
  using Evaluator = std::function<std::optional<std::string>(const std::string& expression)>;
  void APPLYTOKENS(std::string& text, const Evaluator& evaluate) const;
  // Replaces every occurrence of `token` by `value`, without searching the replacements again;
  // the result is kept within `maxSize` characters (0: no limit).
  static void REPLACETOKEN(std::string& text, const std::string& token, const std::string& value,
                           std::size_t maxSize = 0);
  // Puts the delimited token at the caret (1 = before the first character), with a blank on each
  // side where the text has none; returns the caret after the insertion.
  std::size_t INSERTTOKENINTOTEXT(const std::string& token, std::string& text, std::size_t caret,
                                  std::size_t maxSize = 0) const;

  // ---- the column picker ----
  // The picker (window P1$WINDOW) over `files`: the choice goes into `result`, which closing the
  // window otherwise leaves as it was; 1 when the user chose. Nothing opens without a runner.
  BYTE SELECTFIELD(const FileDefQueue& files, std::string& result, BYTE withPrefix);
  SelectFieldRunner RUNSELECTFIELD;

private:
  void error(const std::string& text, const std::string& caption);

  UserPort* m_port;
  FileDefQueue* m_files = nullptr;
  std::vector<TOKENREPLACEQTYPE> m_tokens;
};

} // namespace ptl
