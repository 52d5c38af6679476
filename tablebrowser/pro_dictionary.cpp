/*
 * Builds a list of data files, each with its own field list, inside a FileDefQueue the caller
 * attaches with SETFILEDEFQ. ADDFILE appends a file and leaves a copy of it in the queue's buffer
 * that shares its field list. ADDFIELD appends through that buffer, and SETTOFIELDQ moves the
 * buffer to another file by name.
 */
#include "tablebrowser/pro_dictionary.h"

#include "platform/framework/user_port.h"

namespace ptl {

void PRODICTIONARYCLASS::error(const std::string& text, const std::string& caption) {
  if (m_port)
    m_port->message(text, caption, Icon::Exclamation, ButtonOk, ButtonOk);
}

void PRODICTIONARYCLASS::SETFILEDEFQ(FileDefQueue& q) {
  if (m_files && !m_files->entries.empty())
    FREEFILEDEFQ(*m_files);
  m_files = &q;
}

void PRODICTIONARYCLASS::FREEFILEDEFQ(FileDefQueue& q) {
  // Releases each entry's share of its field list, then the entries; resetting the buffer drops
  // its share too.
  for (auto& e : q.entries)
    e.FIELDQ.reset();
  q.entries.clear();
  q.buffer = FILEDEFQTYPE{};
}

BYTE PRODICTIONARYCLASS::ADDFILE(const std::string& label, const std::string& description,
                                 const std::string& prefix, const std::string& driver) {
  if (!m_files) {
    error("FileDefQ not defined|Do SetFileDefQ first", "Error");
    return 0;
  }
  FILEDEFQTYPE& b = m_files->buffer;
  b = FILEDEFQTYPE{};
  b.FILENAME = label;
  b.FILEDESCRIPTION = description;
  b.FILEPREFIX = prefix;
  b.FILEDRIVER = driver;
  // The buffer and the appended entry share this list, so fields added through the buffer appear
  // under the entry.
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
  // The buffer has no field list before any ADDFILE or after a failed SETTOFIELDQ.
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
  m_files->buffer.FIELDQ->push_back(f);
  return 1;
}

BYTE PRODICTIONARYCLASS::SETTOFIELDQ(const std::string& label) {
  if (!m_files)
    return 0;
  for (const auto& e : m_files->entries) {
    if (e.FILENAME.view() == String<64>(label).view()) {
      m_files->buffer = e;
      return 1;
    }
  }
  // With no match the buffer is emptied, so ADDFIELD fails until a file is added or found.
  m_files->buffer = FILEDEFQTYPE{};
  return 0;
}

} // namespace ptl
