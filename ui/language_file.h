#pragma once
// The language file and the one translation state of the process.
//
// The language file is six tables in the program directory's store, named after the file:
// "<folder>/PTLlan.tps!pro100" and so on. pro100 lists the languages, pro101 the translated
// structures (windows, reports, single texts), pro102 each structure's definition per language,
// pro103 and pro104 a word list kept for outside tools, and pro110 the control types with which of
// their texts may be translated.
//
// The state (mode, current language, the warnings, the control types and the open tables with
// their record buffers) is shared by every thread and every translator object. Each public
// operation holds the state's lock while it reads or writes the tables, and releases it while a
// message is shown, so a window opened from inside a message box cannot deadlock; operations keep
// what they need in local copies across such a pause.

#include "platform/framework/error_handler.h"
#include "platform/records/descriptor.h"
#include "ui/translator_definition.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;
class UserPort;

namespace test {
struct LanguageFileReset;
}

#define PRO100_FIELDS(F)                                                                           \
  F(TAALNO, ::ptl::SHORT, "@n6", "The language number")                                            \
  F(TAALBESKRYF, ::ptl::String<25>, "@s25", "The language name")                                   \
  F(KIESTAALBYSKRIF, ::ptl::String<40>, "@s40", "Caption of the language choice")                  \
  F(TAALBYSKRIF, ::ptl::String<20>, "@s20", "The word for language")                               \
  F(KIESBYSKRIF, ::ptl::String<20>, "@s20", "Caption of the choose button")                        \
  F(KLAARBYSKRIF, ::ptl::String<20>, "@s20", "Caption of the close button")                        \
  F(HELPBYSKRIF, ::ptl::String<20>, "@s20", "Caption of the help button")
#define PRO100_KEYS(K)                                                                             \
  K(TAALNOKEY, "F100:TAALNOKEY", ::ptl::KeyPrimary, TAALNO)                                        \
  K(TAALBESKRYFKEY, "F100:TAALBESKRYFKEY", ::ptl::KeyUnique | ::ptl::KeyNoCase, TAALBESKRYF)
PTL_DECLARE_RECORD(PRO100, PRO100_FIELDS, PRO100_KEYS)

#define PRO101_FIELDS(F)                                                                           \
  F(STRUKTUURNO, ::ptl::LONG, "@n-14", "The structure number")                                     \
  F(APPNAAM, ::ptl::String<16>, "@s16", "The application name")                                    \
  F(PROCNAAM, ::ptl::String<80>, "@s80", "The procedure name")                                     \
  F(STRUKTUURNAAM, ::ptl::String<32>, "@s32", "The structure name")                                \
  F(TIPE, ::ptl::BYTE, "@n3", "The control type of the structure")                                 \
  F(GEWYSIG, ::ptl::BYTE, "@n3", "The design texts changed")
#define PRO101_KEYS(K)                                                                             \
  K(STRUKTUURNOKEY, "F101:STRUKTUURNOKEY", ::ptl::KeyPrimary, STRUKTUURNO)                         \
  K(STRUKTUURIDKEY, "F101:STRUKTUURIDKEY", ::ptl::KeyUnique | ::ptl::KeyNoCase, APPNAAM, PROCNAAM, \
    STRUKTUURNAAM)
PTL_DECLARE_RECORD(PRO101, PRO101_FIELDS, PRO101_KEYS)

#define PRO102_FIELDS(F)                                                                           \
  F(STRUKTUURNO, ::ptl::LONG, "@n-14", "The structure number")                                     \
  F(TAALNO, ::ptl::SHORT, "@n6", "The language number")                                            \
  F(DEFINISIE, ::ptl::String<16384>, "@s255", "The packed texts of the structure")
#define PRO102_KEYS(K)                                                                             \
  K(STRUKTUURNOKEY, "F102:STRUKTUURNOKEY", ::ptl::KeyUnique, STRUKTUURNO, TAALNO)                  \
  K(TAALNOKEY, "F102:TAALNOKEY", ::ptl::KeyUnique, TAALNO, STRUKTUURNO)
PTL_DECLARE_RECORD(PRO102, PRO102_FIELDS, PRO102_KEYS)

#define PRO103_FIELDS(F)                                                                           \
  F(WOORDNO, ::ptl::LONG, "@n-14", "The word number")                                              \
  F(WOORD, ::ptl::String<25>, "@s25", "The word")
#define PRO103_KEYS(K)                                                                             \
  K(WOORDNOKEY, "F103:WOORDNOKEY", ::ptl::KeyPrimary, WOORDNO)                                     \
  K(WOORDKEY, "F103:WOORDKEY", ::ptl::KeyUnique | ::ptl::KeyNoCase, WOORD)
PTL_DECLARE_RECORD(PRO103, PRO103_FIELDS, PRO103_KEYS)

#define PRO104_FIELDS(F)                                                                           \
  F(WOORDNO, ::ptl::LONG, "@n-14", "The word number")                                              \
  F(TAALNO, ::ptl::SHORT, "@n6", "The language number")                                            \
  F(WOORD, ::ptl::String<25>, "@s25", "The word in that language")
#define PRO104_KEYS(K)                                                                             \
  K(WOORDNOKEY, "F104:WOORDNOKEY", ::ptl::KeyPrimary, WOORDNO, TAALNO)                             \
  K(TAALNOKEY, "F104:TAALNOKEY", ::ptl::KeyDup | ::ptl::KeyNoCase, TAALNO, WOORD)
PTL_DECLARE_RECORD(PRO104, PRO104_FIELDS, PRO104_KEYS)

#define PRO110_FIELDS(F)                                                                           \
  F(CONTROLEQNO, ::ptl::LONG, "@n-14", "The control type code")                                    \
  F(CONTROLNAAM, ::ptl::String<15>, "@s15", "The control type name")                               \
  F(TEXTTOELAATBAAR, ::ptl::BYTE, "@n3", "The text is translated")                                 \
  F(HLPTOELAATBAAR, ::ptl::BYTE, "@n3", "The status-bar message is translated")                    \
  F(TIPTOELAATBAAR, ::ptl::BYTE, "@n3", "The tool tip is translated")
#define PRO110_KEYS(K)                                                                             \
  K(CONTROLEQNOKEY, "F110:CONTROLEQNOKEY", ::ptl::KeyPrimary, CONTROLEQNO)                         \
  K(CONTROLNAAMKEY, "F110:CONTROLNAAMKEY", ::ptl::KeyUnique | ::ptl::KeyNoCase, CONTROLNAAM)
PTL_DECLARE_RECORD(PRO110, PRO110_FIELDS, PRO110_KEYS)

// The tables of the language file, in the order they are opened.
enum class LanguageTable { Pro100, Pro101, Pro102, Pro103, Pro104, Pro110 };
inline constexpr std::array<const char*, 6> kLanguageTableNames = {"pro100", "pro101", "pro102",
                                                                   "pro103", "pro104", "pro110"};

// The disk name of one table: the folder (given a final "/" when it needs one), the prefix made
// usable in a file name, "lan.tps!" and the table's name.
std::string languageTableName(std::string_view folder, std::string_view prefix,
                              std::string_view table);

class LanguageFile {
public:
  // The process's one translation state.
  static LanguageFile& instance();

  LanguageFile();
  ~LanguageFile();
  LanguageFile(const LanguageFile&) = delete;
  LanguageFile& operator=(const LanguageFile&) = delete;

  // ---- what the program connects (all optional) ----
  // Where messages are shown; none drops them and stop messages go on.
  void setUserPort(UserPort* port);
  UserPort* userPort() const;
  // Ends the program after the language file could not be opened; by default the process exits.
  void setHalt(std::function<void(const std::string& text)> halt);
  // Shows a control list with a title (the queue viewer); by default nothing is shown.
  void setListViewer(std::function<void(const ControlList&, const std::string& title)> viewer);
  void showList(const ControlList& list, const std::string& title);
  // The program file whose folder "Program Path" means; empty: the running program.
  void setProgramFile(std::string path);

  // ---- set-up and state ----
  // Sets the state up (a non-blank prefix) or joins it (a blank one); returns the language
  // file's name without trailing spaces, blank when nothing was ever set up.
  std::string init(std::string_view path, std::string_view prefix, BYTE mode, SHORT language,
                   BYTE warnStructure, BYTE warnDefinition);
  // Ends the state: mode and language 0, tables closed, control types forgotten.
  void kill();
  void setMode(BYTE mode);
  BYTE mode() const;
  SHORT language() const;
  // The name of table pro100 (or, while it is being opened, the tables' common part).
  std::string fileName() const;
  // The disk names of the six tables of the last set-up.
  std::vector<std::string> tableNames() const;
  bool tableOpen(LanguageTable table) const;

  // ---- languages ----
  // Makes the language current when pro100 holds it; false leaves everything as it was.
  bool setLanguage(SHORT language);
  // The current language's name, "**********" when pro100 does not hold it.
  std::string languageName();
  // "01-" + name (25 wide) per language, in number order.
  std::vector<std::string> languageList();
  // The rows of pro100 in number order.
  std::vector<PRO100> languages();
  // The pro100 record buffer: normally the current language's row.
  PRO100 languageRow() const;
  void takeLanguageRow(const PRO100& row);

  // ---- structures and definitions ----
  struct Definition {
    bool found = false;
    LONG structure = 0;
    std::string text; // the packed definition
  };
  // The stored definition of a structure in a language; missing ones are reported as the
  // warnings ask, read failures through the stop message.
  Definition findDefinition(std::string_view application, std::string_view procedure,
                            std::string_view structure, SHORT language);
  // Stores a definition, adding the structure when it is new. When an existing structure's
  // definition changed, the structure is marked changed and (unless it is a single text) the other
  // languages' definitions are carried over to the new design.
  void saveDefinition(BYTE structureType, std::string_view application, std::string_view procedure,
                      std::string_view structure, const std::string& definition, SHORT language);
  ControlTypeList controlTypes() const;

  // Shows a message box through the port (outside the lock).
  void message(const std::string& text, const std::string& caption, Icon icon);

private:
  friend struct test::LanguageFileReset;
  using Lock = std::unique_lock<std::mutex>;
  enum class Read { Found, Missing, Failed };

  // As if the program had just started (the file's name and warnings forgotten too).
  void resetState();

  bool openFile(Lock& lock, std::string_view path, std::string_view prefix);
  // Opens one table, creating it when it is missing. Returns false with `error` set when it is
  // there but cannot be opened; a table that cannot be created stays closed without an error.
  bool openTable(LanguageTable table, std::string& error);
  void closeAll();
  void loadControlTypes();
  bool setLanguageLocked(SHORT language);
  template <class R> Read fetch(LanguageTable table, int key);
  std::string errorText() const;
  // Adds or rewrites the buffer's record; false with the driver's text in `error`.
  bool write(LanguageTable table, bool add, std::string& error);
  void showMessage(Lock& lock, const std::string& text, const std::string& caption, Icon icon);
  bool stop(Lock& lock, const std::string& text);
  void remap(Lock& lock, LONG structure, const ControlList& oldDesign,
             const ControlList& newDesign);

  mutable std::mutex m_mutex;
  BYTE m_mode = 0;
  SHORT m_language = 0;
  BYTE m_warnStructure = 0;
  BYTE m_warnDefinition = 0;
  std::string m_fileName;
  std::vector<std::string> m_tableNames;
  std::array<bool, 6> m_open{};
  ControlTypeList m_controlTypes;
  // The tables' record buffers and connection; made afresh at each opening of the file.
  std::unique_ptr<Session> m_session;
  ErrorHandler m_errors; // shows nothing: failures are reported with the translator's own texts

  UserPort* m_port = nullptr;
  std::function<void(const std::string&)> m_halt;
  std::function<void(const ControlList&, const std::string&)> m_viewer;
  std::string m_programFile;
};

} // namespace ptl
