// What the program registers for each kind of data file, by its descriptor: the setup a session
// gives the file's managers on first use, and the factory that makes its typed manager. Declared
// in file_manager.h beside the types they hold.

#include "platform/framework/file_manager.h"

#include <shared_mutex>
#include <unordered_map>

namespace ptl {

namespace {

struct SetupRegistry {
  std::shared_mutex mutex;
  std::unordered_map<const FileDesc*, FileSetup> setups;
};
SetupRegistry& setups() {
  static SetupRegistry r;
  return r;
}

} // namespace

void registerFileSetup(const FileDesc& desc, FileSetup setup) {
  std::unique_lock lock(setups().mutex);
  setups().setups[&desc] = std::move(setup);
}

const FileSetup* findFileSetup(const FileDesc& desc) {
  std::shared_lock lock(setups().mutex);
  auto it = setups().setups.find(&desc);
  return it == setups().setups.end() ? nullptr : &it->second;
}

namespace {
struct FactoryRegistry {
  std::shared_mutex mutex;
  std::unordered_map<const FileDesc*, ManagerFactory> factories;
};
FactoryRegistry& factories() {
  static FactoryRegistry r;
  return r;
}
} // namespace

void registerManagerFactory(const FileDesc& desc, ManagerFactory factory) {
  std::unique_lock lock(factories().mutex);
  factories().factories[&desc] = factory;
}

ManagerFactory findManagerFactory(const FileDesc& desc) {
  std::shared_lock lock(factories().mutex);
  auto it = factories().factories.find(&desc);
  return it == factories().factories.end() ? nullptr : it->second;
}

} // namespace ptl
