#pragma once
// The per-window world: the record buffers, file managers, requests and error state one window
// works with. A window started from the menu gets a Session of its own; a procedure called
// directly shares its caller's. Two sessions never share a record buffer, a file position or a
// request.

#include "platform/base/folder_place.h"
#include "platform/base/types.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/relation_manager.h"
#include "platform/framework/services.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ptl {

class UserPort;
class ErrorHandler;

// The service that tells the sessions' stores where their folders lie and whether they can be
// written. Unset, the file system is asked; a test hands in its own.
struct StoreFolderProbe {
  FolderProbe probe;
};

// Whether the sessions make a store that is not in its folder. The programs make a store only
// with a new data set (and the program folder's at the first start), so they set this off: a set
// whose store went while it was chosen is told as having lost it, never opened on an empty one
// made beside its backups. Unset (a test's own folders), a missing store is made.
struct StoreMaking {
  bool makeMissing = true;
};

// Requests a window hands to the procedure it calls, and the answers.
enum Request : BYTE {
  NoRequest = 0,
  InsertRecord = 1,
  ChangeRecord = 2,
  DeleteRecord = 3,
  SelectRecord = 4,
  ViewRecord = 6,
};
enum Response : BYTE { NoResponse = 0, RequestCompleted = 1, RequestCancelled = 2 };

class Session {
public:
  explicit Session(UserPort* port = nullptr, Services* services = nullptr)
      : m_port(port), m_services(services) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  virtual ~Session();

  UserPort* userPort() const { return m_port; }
  void setUserPort(UserPort* port) { m_port = port; }

  // The program's services this session was handed (null: none connected). A session made for
  // work of its own is handed its caller's.
  Services* services() const { return m_services; }
  // The service of type T, or its default when the session has no services.
  template <class T> T service() const { return m_services ? m_services->get<T>() : T{}; }

  // The data set's folder: where file names without a folder lie ("" is the current directory).
  std::string dataDir;
  // The error handler of this session's file managers (null: a quiet one).
  ErrorHandler* errors = nullptr;

  BYTE GLOBALREQUEST = 0;
  BYTE GLOBALRESPONSE = 0;
  LONG VCRREQUEST = 0;
  // Set by the procedures by name when they start, for choosing a record only, a procedure the
  // user may not run: the window started takes it with its request and writes nothing.
  bool chooseOnly = false;

  // The session's file manager and record buffer of a data file, made on first use.
  template <class R> FileManagerT<R>& access() {
    auto& slot = m_files[&R::desc()];
    if (!slot.file) {
      slot.file = std::make_unique<FileManagerT<R>>(*this);
      setUp(*slot.file);
    }
    auto* typed = dynamic_cast<FileManagerT<R>*>(slot.file.get());
    if (!typed)
      throw std::logic_error("the file " + R::desc().label + " has a manager of another type");
    return *typed;
  }
  template <class R> R& buffer() { return access<R>().record; }
  template <class R> RelationManager& relate() {
    access<R>();
    return relation(R::desc());
  }
  // The same, for code that knows the file only by its descriptor.
  FileManager& manager(const FileDesc& desc);
  RelationManager& relation(const FileDesc& desc);

  // Bytes a procedure keeps for the life of the session under a name of its own (a form's last
  // saved record, say); empty on first use.
  std::vector<char>& kept(const std::string& name) { return m_kept[name]; }

  // The session's connection to a folder's store, opened on first use. When the store stays busy
  // beyond the wait, the user is asked whether to try again ("Data Set In Use", Retry/Cancel),
  // unless the session holds another store meanwhile: no question waits while it holds one.
  std::shared_ptr<Database> database(const std::string& directory, DbResult* result = nullptr);

private:
  void setUp(FileManager& fm);
  bool askToRetryBusy(const Database& busy);

  struct Managers {
    std::unique_ptr<FileManager> file;
    std::unique_ptr<RelationManager> relation;
  };
  UserPort* m_port;
  Services* m_services;
  std::map<const FileDesc*, Managers> m_files;
  std::map<std::string, std::shared_ptr<Database>> m_stores;
  std::map<std::string, std::vector<char>> m_kept;
};

} // namespace ptl
