#pragma once
// The e-mail back-up without its window: the data set's store (a snapshot of one moment) and its
// settings files are packed into a fresh "backup.zip" with the outside zip program, the archive is
// tested, and it is handed to the user's mail client with the recipient, subject and text. A
// failed pack or test stops before the hand-off, so no stale or broken archive is ever sent.

#include "platform/base/types.h"

#include "platform/base/process.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class UserPort;

// Runs one command (program and arguments, never through a shell) in a folder and returns its exit
// code; a program that cannot be started answers a code other than 0.
using CommandRunner =
    std::function<SHORT(const std::vector<std::string>& command, const std::string& workingDir)>;

// The command runs and is waited for, without a window, by runCommand (platform/base/process.h).

// The outside programs. Bare names are looked for in `programDir`, then beside the running
// program, then along PATH.
struct EmailBackupTools {
  std::string zip = "zip";        // Info-ZIP: zip -q -X archive files...
  std::string unzip = "unzip";    // unzip -tqq archive
  std::string mail = "xdg-email"; // --subject, --body, --attach, then the recipient
  std::string programDir;
  // Where each run makes its fresh folder; empty: the system's temporary folder.
  std::string workRoot;
  CommandRunner run = [](const std::vector<std::string>& command, const std::string& dir) {
    return static_cast<SHORT>(runCommand(command, dir));
  };
};

// The tools as the settings file names them (section "EmailBackup", keys "ZipProgram",
// "UnzipProgram", "MailProgram"); missing keys keep the defaults.
EmailBackupTools emailBackupTools(const std::string& settingsFile, const std::string& programDir);

struct EmailBackupRequest {
  std::string dataDir;   // the data set's folder
  std::string text;      // the message text
  std::string recipient; // the recipient as typed; empty lets the user fill it in the client
  std::string subject;
  SHORT language = 1;
};

enum class EmailBackupOutcome { HandedOff, BackupFailed, MailFailed, AddressRefused };

// Whether `address` can be an e-mail address: a name, "@" and a domain with a dot, without spaces
// or a leading "-" (which the mail program would take for an option).
bool isEmailAddress(std::string_view address);

// The archive's name, as the mail shows it.
inline constexpr const char* kBackupArchiveName = "backup.zip";

class EmailBackup {
public:
  EmailBackup(UserPort* port, EmailBackupTools tools);

  // The whole "Send e-mail": pack, test, hand off, with the user's messages along the way.
  EmailBackupOutcome send(const EmailBackupRequest& request);

  // The files a back-up of `dataDir` packs besides the store: its settings files (".ini" in any
  // case), sorted.
  static std::vector<std::string> settingsFiles(const std::string& dataDir);

  // Archives handed to a mail client stay until the client has had them: they go at the next
  // e-mail backup (that of an earlier run of the program too), or here.
  static void removeHandedOffArchives();

private:
  // Makes and tests the archive in a fresh folder, naming the set in words of `language`; returns
  // its path, or empty after a failure (the folder is gone again).
  std::string packAndTest(const std::string& dataDir, SHORT language);
  void tell(const std::string& text, SHORT language);
  // Why the mail program `program` did not take the back-up (its exit code, or below 0 when it
  // could not be started), and what the user can do about it.
  void tellMailFailure(SHORT code, const std::string& program, SHORT language);

  UserPort* m_port;
  EmailBackupTools m_tools;
};

} // namespace ptl
