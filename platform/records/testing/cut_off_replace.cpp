/*
 * Stages a replacement store file in a hidden folder under `folder`, then runs the replacement in
 * a forked child that kills itself with SIGKILL when the replacement reports step `step`.
 */
#include "platform/records/testing/cut_off_replace.h"

#include "platform/base/store_files.h"
#include "platform/records/set_replace.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace ptl {

bool cutOffStoreReplace(const std::string& folder, int step) {
  namespace fs = std::filesystem;
  const fs::path staging = fs::path(folder) / ".ptl-restore-Test01";
  fs::create_directories(staging / "files");
  std::ofstream(staging / "files" / kStoreFileName) << "the new store";
  const pid_t restore = ::fork();
  if (restore < 0)
    return false;
  // The child never returns into the caller's code: it either dies at `step` or ends through
  // _exit(0).
  if (restore == 0) {
    replaceSetFiles(folder, staging.string(), {kStoreFileName}, [step](int done) {
      if (done == step)
        ::kill(::getpid(), SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  // False also when the child finished without reaching `step`, since it then exits with status 0
  // and is not signalled.
  return ::waitpid(restore, &status, 0) == restore && WIFSIGNALED(status) &&
         WTERMSIG(status) == SIGKILL;
}

} // namespace ptl
