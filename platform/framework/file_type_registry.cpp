// What the program registers for each kind of data file, by its descriptor: the setup a session
// gives the file's managers on first use, and the factory that makes its typed manager. Declared
// in file_manager.h beside the types they hold.

#include "platform/framework/file_manager.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace ptl {

namespace {

// One thing registered per file descriptor; registered at start-up, read by every session.
template <class T> class ByFile {
public:
  void set(const FileDesc& desc, T value) {
    std::unique_lock lock(m_mutex);
    m_values[&desc] = std::move(value);
  }
  // Null when nothing was registered for the file. The value stays where it is as others are
  // registered.
  const T* find(const FileDesc& desc) {
    std::shared_lock lock(m_mutex);
    auto it = m_values.find(&desc);
    return it == m_values.end() ? nullptr : &it->second;
  }
  // A copy of the file's value; T's empty value when nothing was registered for the file.
  T value(const FileDesc& desc) {
    std::shared_lock lock(m_mutex);
    auto it = m_values.find(&desc);
    return it == m_values.end() ? T{} : it->second;
  }

private:
  std::shared_mutex m_mutex;
  std::unordered_map<const FileDesc*, T> m_values;
};

ByFile<FileSetup>& setups() {
  static ByFile<FileSetup> r;
  return r;
}

ByFile<ManagerFactory>& factories() {
  static ByFile<ManagerFactory> r;
  return r;
}

} // namespace

void registerFileSetup(const FileDesc& desc, FileSetup setup) {
  setups().set(desc, std::move(setup));
}

const FileSetup* findFileSetup(const FileDesc& desc) {
  return setups().find(desc);
}

void registerManagerFactory(const FileDesc& desc, ManagerFactory factory) {
  factories().set(desc, factory);
}

ManagerFactory findManagerFactory(const FileDesc& desc) {
  return factories().value(desc);
}

} // namespace ptl
