#pragma once
// The generic browser of one data file: the settings its browse window starts from, the file's
// related tables (with the filter that selects the related records), and the small helpers on
// keys and field names that the window and its tools use. BROWSE opens the window; the window
// library installs it (tablebrowser/browse/table_browse_window.h), so this class stays free of
// windows.

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class ErrorHandler;
class FileManager;
class IniManager;
class PROATTRIBUTECLASS;
class PROBROWSECLASS;
class RelationManager;
class Session;
class UserPort;
struct FileDesc;

// One related table of a file: "1:MANY" when this file is the parent, "MANY:1" when the child.
struct RELATEDBROWSERQTYPE {
  String<80> RELATEDFILENAME;
  String<6> FILERELATIONTYPE;
  String<512> FILEKEYFIELD;     // this file's linking field label(s), joined by ","
  String<512> FILEKEYFIELDLINK; // the related file's, in the same order
  int FILEKEY = -1;             // this file's key over its linking fields
  int KEYFIELD = -1;            // this file's linking field (0-based)
  int RELATIONKEY = -1;         // the related file's key over its linking fields
  int LOCATORFIELD = -1;        // the related file's linking field (0-based)
  PROBROWSECLASS* BROWSER = nullptr;
  String<1024> FILTER; // selects the related records of this file's current record
};

// The table chooser's list of every browser object, in label order.
struct BROWSERLISTQTYPE {
  String<80> BROWSERFILENAME;
  PROBROWSECLASS* BROWSER = nullptr;
};
using BrowserListQueue = std::vector<BROWSERLISTQTYPE>;

// What BROWSE is given: all optional. The key and its locator field replace the object's own for
// this browse, when both are given.
struct BrowseArguments {
  std::string filter;
  std::optional<int> key;
  std::optional<int> locatorField;
};

class PROBROWSECLASS {
public:
  // `port` shows the object's messages (none when null).
  explicit PROBROWSECLASS(UserPort* port = nullptr);

  String<128> FILELABEL;
  // The file's relation manager; null until INIT (the object was never initialised).
  RelationManager* BROWSERELATIONMANAGER = nullptr;
  // The file's manager and record buffer, which the browse reads through.
  FileManager* FILEMANAGER = nullptr;
  const FileDesc* FILE = nullptr;
  int BROWSEKEY = -1;
  BYTE ISPRIMARYKEY = 0;
  String<256> KEYSORTCOMPONENTS;
  int LOCATORFIELD = -1;
  FieldDefQueue* FIELDDEFQ = nullptr;

  BYTE DEBUGON = 0;
  BYTE DEBUGOUTPUTON = 0;
  BYTE OPENMAXIMIZED = 0;
  BYTE GRIDON = 0;
  BYTE COLUMNSORTING = 0;
  BYTE COLUMNWARNING = 0;
  LONG LINEHEIGHT = 0;
  LONG COLUMNWIDTH = 60;
  BYTE ALLOWINSERT = 0;
  BYTE ALLOWCHANGE = 1;
  BYTE ALLOWDELETE = 0;
  LONG FILELOADEDMAX = 0;
  LONG FIXEDCOLNO = 1;
  String<80> FONTNAME;
  LONG FONTSIZE = 0;
  LONG XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;
  BYTE MAXIMIZED = 0;
  BYTE CONFIRMSAVE = 1;
  BYTE CASCADEUPDATES = 0;
  // Files the browser shows but never writes: their Insert, Change and Delete stay off whatever
  // the settings say (the control files that guard the year-end closing and the data-set list).
  BYTE READONLY = 0;
  std::vector<RELATEDBROWSERQTYPE> RELATEDBROWSERQ;
  String<20> FILEPREFIX;
  LONG RECORDSPERUPDATE = 2500;
  LONG NUMBEROFRECORDS = 0;
  LONG FILESIZE = 0;
  BrowserListQueue* BROWSERLISTQ = nullptr;
  PROATTRIBUTECLASS* BROWSEATTRIBUTE = nullptr;
  String<3> CSVSEPARATOR = ",";
  IniManager* INIMGR = nullptr;
  ErrorHandler* ERRORMGR = nullptr;

  // Binds the object to its file; the prefix is taken from the record's labels when blank.
  void INIT(const std::string& label, RelationManager* relations, FileManager* file, int key,
            int locatorField, FieldDefQueue* fields, const std::string& prefix,
            BrowserListQueue* browsers, PROATTRIBUTECLASS* settings, IniManager* ini,
            ErrorHandler* errors);
  // Registers a related table; the queue stays in order of relation type, then label.
  void ADDRELATEDBROWSER(const std::string& relatedLabel, const std::string& relationType,
                         const std::string& fileKeyField, const std::string& linkField, int fileKey,
                         int keyField, int relationKey, int locatorField, PROBROWSECLASS* browser);
  // Opens the browse window over the file and returns when it closes.
  void BROWSE(const BrowseArguments& arguments = {});
  void DEBUGOUTPUT(const std::string& place, const std::string& text) const;
  // Splits a text at every delimiter (an empty text gives no rows).
  static std::vector<std::string> EXTRACTFIELDTOQ(const std::string& text,
                                                  const std::string& delimiter);
  // The labels of a key's components as the record names them ("C01:ClientsCode").
  std::vector<std::string> EXTRACTKEYCOMPONENTSTOQ(int key) const;
  // The type name of a field ("STRING", "DECIMAL", ...), blank when the file has no such field.
  std::string FIELDTYPE(const std::string& fieldName) const;
  // 1 when a component field of the first key is also one of the second.
  BYTE KEYCOMPONENTSISINKEY(int first, int second) const;

  // The window the browse runs in: the BrowseRunner of the services of its file's session,
  // which the window library connects.
  using Runner = std::function<void(PROBROWSECLASS&, const BrowseArguments&)>;
  // Shows a field queue under a title in the queue viewer, for the views DEBUGON asks for: the
  // FieldDefViewer of the same services (nothing is shown without it).
  using FieldDefView =
      std::function<void(const FieldDefQueue& fields, const std::string& title, UserPort* port)>;

  UserPort* port() const { return m_port; }

private:
  // The session of the file the object browses; null before INIT.
  Session* session() const;
  void say(const std::string& text, const std::string& caption) const;
  void showFieldDefQ(const std::string& title) const;

  UserPort* m_port;
};

// The program's services of a browser object (see PROBROWSECLASS::Runner and FieldDefView).
struct BrowseRunner {
  PROBROWSECLASS::Runner run;
};
struct FieldDefViewer {
  PROBROWSECLASS::FieldDefView show;
};

} // namespace ptl
