#pragma once
// The file half of the data library's queue utility: any queue written to and read from a plain
// text file, a comma-separated file or an XML file, and copied to and from a data file. The
// methods learn the queue's fields at run time through its field reflection, so one
// implementation serves every queue. The method names are in capitals because the rest of the
// application refers to them that way.
//
// Each kind of file has a source of its own: queue_plain.cpp (plain text), queue_csv.cpp,
// queue_xml.cpp and queue_data.cpp (data files); queue_files.cpp reads and writes the bytes for
// all of them.
//
// Files are byte files and texts are UTF-8. Every method that returns a BYTE gives 1 for success
// and 0 for failure; failures are shown through the UserPort ("|" in a text starts a new line).
// A field's name in a file is its label in lower case without the prefix ("LN:LINESTR" gives
// "linestr").

#include "platform/base/types.h"
#include "platform/framework/user_port.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

struct FileDesc;
class FileManager;
class QueueBase;

// What both halves of the queue utility read texts with.
namespace queue_text {
// The text with its ASCII capitals in lower case.
std::string lower(std::string_view text);
// Blanks around, an optional sign, digits and at most one point: a number. A blank text is none.
bool isNumber(std::string_view text);
} // namespace queue_text

class PROQCLASS {
public:
  // `port` shows the messages; null drops them.
  explicit PROQCLASS(UserPort* port = nullptr);

  // The largest piece read from a file at once by the importers.
  LONG MAXBUFSIZE = 1048575;
  // The longest comma-separated line an import accepts; a longer one refuses the import.
  LONG MAXLINESIZE = 1024;

  // Shows a queue entry that could not be added to a data file, with the title given (the queue
  // viewer installs its record view here). Unset, the fields are listed in a message.
  std::function<void(const FileDesc& layout, const void* record, const std::string& title)>
      showRecord;

  // One line per entry, ended by CR LF: the entry's fields side by side, each at its full width
  // (texts as stored, numbers as text padded to the widest value they can hold); `clip` drops
  // each line's trailing blanks.
  BYTE EXPORTTOASC(QueueBase& q, std::string_view fileName, BYTE clip = 1);
  // One entry per line, the line laid over the fields as EXPORTTOASC writes them. Separators: 2
  // LF CR, 3 CR, 4 LF, 5 TAB, 6 "|", any other CR LF. A missing file gives 1 and leaves the
  // queue as it was; a line wider than the entry refuses the import.
  BYTE IMPORTFROMASC(std::string_view fileName, QueueBase& q, BYTE separator = 1);

  // Comma-separated, lines ended by CR LF: with the header flag the title (when not blank) and
  // a line of the quoted field names come first. A column whose every value is a number is
  // written unquoted; every other value is quoted, its quotes doubled, so commas, quotes and line
  // breaks in it survive.
  BYTE EXPORTTOCSV(QueueBase& q, std::string_view title, std::string_view fileName,
                   BYTE withHeader);
  // Column n of each line goes to field n. Unless appending the queue is emptied first; after
  // reading, the queue's first `skipLines` entries are deleted (the title and header lines). A
  // missing file gives 1. A line longer than MAXLINESIZE or with an unclosed quote refuses the
  // import (0), keeping what was read before it.
  BYTE IMPORTFROMCSV(std::string_view fileName, QueueBase& q, LONG skipLines = 0, BYTE append = 0);
  // The columns of one comma-separated line, each without its enclosing quotes. An odd number of
  // quotes is reported; the line is still split.
  void EXTRACTCOLUMNS(std::string_view line, std::vector<std::string>& columns);
  // The same into a queue whose first field takes each column.
  void EXTRACTCOLUMNS(std::string_view line, QueueBase& columnQ);
  // Removes one pair of enclosing double quotes and undoubles the quotes inside.
  static void REMOVEQUOTES(std::string& text);

  // One element per line: the prolog, <root>, per entry <entry> with one <name>value</name> per
  // non-blank field, </entry>, and </root>. Values have & < > " ' and CR LF escaped.
  BYTE EXPORTTOXML(QueueBase& q, std::string_view rootName, std::string_view fileName,
                   std::string_view entryName = {});
  // Reads what EXPORTTOXML writes with the default entry name "Entry"; lines are not indented.
  BYTE IMPORTFROMXML(std::string_view fileName, QueueBase& q, std::string_view rootName,
                     BYTE append = 0);
  // Entries of the given name; lines may be indented and any <?xml ...?> prolog is skipped.
  BYTE IMPORTFROMXML(std::string_view fileName, QueueBase& q, std::string_view rootName,
                     std::string_view entryName, BYTE append);

  // The queue's entries become records of the data file, all in one transaction. The file's
  // fields must be the queue's first fields; a file stored in another layout is refused, never
  // re-created. A missing file is created; a file already open stays open.
  BYTE COPYTOFILE(FileManager& file, QueueBase& q, BYTE emptyFirst);
  // The file's records, in file order, become queue entries; with a filter (an expression over
  // the file's fields, such as "PRE:Status = 0") only those for which it is true. A missing file
  // gives 1.
  BYTE COPYFROMFILE(FileManager& file, QueueBase& q, BYTE append = 0, std::string_view filter = {});

  // Replaces each of \ / : * ? " < > | and every control character by "_", and drops trailing
  // blanks: a name made usable as a file name.
  static void LEGALIZEFILENAME(std::string& text);

private:
  enum class ReadOutcome { Done, Missing, Failed, Stopped };
  ReadOutcome readFile(const std::string& path, const std::function<void()>& opened,
                       const std::function<bool(std::string_view piece)>& onPiece);
  BYTE writeLines(const std::vector<std::string>& lines, const std::string& path, bool clip);
  BYTE importXml(std::string_view fileName, QueueBase& q, std::string_view rootName,
                 const std::string* entryName, BYTE append);
  void lineTooLong(const std::string& path, long line, long limit);
  void unevenQuotes(std::string_view line, std::size_t quotes);
  // A data file whose fields are not the queue's first ones is refused, with the reason.
  bool layoutRefused(const FileDesc& fd, QueueBase& q, const std::string& name);
  void showMessage(const std::string& text, const std::string& caption, Icon icon = Icon::None);

  UserPort* m_port;
};

} // namespace ptl
