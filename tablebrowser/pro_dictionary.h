#pragma once
// The table browser's description of the data dictionary: every data file with its fields, as the
// data library describes them. (The browser's token editor, key list and column picker join this
// class with the browser itself.)

#include "platform/base/fixed_string.h"
#include "platform/base/types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class UserPort;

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

private:
  void error(const std::string& text, const std::string& caption);

  UserPort* m_port;
  FileDefQueue* m_files = nullptr;
};

} // namespace ptl
