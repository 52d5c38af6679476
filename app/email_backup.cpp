#include "app/email_backup.h"

#include "data/files_transactions.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/base/write_all.h"
#include "platform/framework/product_title.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/snapshot.h"
#include "platform/records/store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ptl {

namespace fs = std::filesystem;

namespace {

// Folders of archives a mail client was given: the client may read the attachment only when the
// user presses Send, which may be after this program has ended, so they stay until the next
// e-mail backup.
class HandedOff {
public:
  static HandedOff& instance() {
    static HandedOff h;
    return h;
  }
  void add(const fs::path& folder) {
    std::lock_guard lock(m_mutex);
    m_folders.push_back(folder);
  }
  void removeAll() {
    std::lock_guard lock(m_mutex);
    for (const fs::path& f : m_folders) {
      std::error_code ec;
      fs::remove_all(f, ec);
    }
    m_folders.clear();
  }

private:
  std::mutex m_mutex;
  std::vector<fs::path> m_folders;
};

constexpr const char* kRunPrefix = "ptl-email-";

fs::path workBase(const std::string& root) {
  std::error_code ec;
  return root.empty() ? fs::temp_directory_path(ec) : fs::path(root);
}

// The folders of earlier e-mail backups, this one's or an earlier run's of the program, that this
// user left for a mail client: the next e-mail backup takes the place of theirs.
void removeEarlierArchives(const std::string& root) {
  HandedOff::instance().removeAll();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(workBase(root), ec)) {
    struct stat st {};
    if (entry.path().filename().string().rfind(kRunPrefix, 0) != 0 ||
        ::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    std::error_code removed;
    fs::remove_all(entry.path(), removed);
  }
}

// A new folder of our own for one run: nobody else's archive or half-written file is in it.
fs::path freshFolder(const std::string& root) {
  std::string pattern = (workBase(root) / (std::string(kRunPrefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    return {};
  return fs::path(name.data());
}

// How the backup program names a data set in its archives: where on its server it is kept, else
// its folder.
std::string archivedSetName(const std::string& dataDir, const std::optional<ServerStore>& server,
                            SHORT language) {
  if (server)
    return textIn(language, "the data set kept on the server in schema %1 of database %2",
                  {server->schema, server->database});
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(dataDir, ec);
  return ec ? dataDir : canonical.string();
}

} // namespace

EmailBackupTools emailBackupTools(const std::string& settingsFile, const std::string& programDir) {
  EmailBackupTools tools;
  tools.programDir = programDir;
  if (settingsFile.empty())
    return tools;
  IniFile settings(settingsFile);
  tools.zip = settings.get("EmailBackup", "ZipProgram", tools.zip);
  tools.unzip = settings.get("EmailBackup", "UnzipProgram", tools.unzip);
  tools.mail = settings.get("EmailBackup", "MailProgram", tools.mail);
  return tools;
}

EmailBackup::EmailBackup(UserPort* port, EmailBackupTools tools)
    : m_port(port), m_tools(std::move(tools)) {
  if (!m_tools.run)
    m_tools.run = [](const std::vector<std::string>& command, const std::string& dir) {
      return static_cast<SHORT>(runCommand(command, dir));
    };
}

std::vector<std::string> EmailBackup::settingsFiles(const std::string& dataDir) {
  return iniFilesIn(dataDir);
}

void EmailBackup::removeHandedOffArchives() {
  HandedOff::instance().removeAll();
}

void EmailBackup::tell(const std::string& text, SHORT language) {
  if (m_port)
    m_port->message(text, productTitleIn(language), Icon::Exclamation);
}

void EmailBackup::tellMailFailure(SHORT code, const std::string& program, SHORT language) {
  // The hand-off program answers 3 when the computer has no e-mail program set up to take the
  // mail (xdg-email: "a required tool could not be found").
  if (code == 3) {
    tell(textIn(language,
                "No e-mail program is set up on this computer, so the back-up could not be "
                "handed to one.|Set up an e-mail program (such as Thunderbird or Evolution) with "
                "your e-mail address, make it the computer's e-mail program, and then send the "
                "back-up again."),
         language);
    return;
  }
  // A program that cannot be started at all answers no code of its own.
  if (code < 0) {
    tell(textIn(language,
                "The program that hands the back-up to your e-mail program (%1) could not be "
                "started.|Ask whoever looks after this computer to install it (xdg-utils), and "
                "then send the back-up again.",
                {program}),
         language);
    return;
  }
  tell(textIn(language, "The back-up could not be handed to your e-mail program (error code %1).",
              {std::to_string(code)}),
       language);
}

std::string EmailBackup::packAndTest(const std::string& dataDir, SHORT language) {
  const fs::path run = freshFolder(m_tools.workRoot);
  if (run.empty())
    return {};
  const fs::path files = run / "files";
  const fs::path archive = run / kBackupArchiveName;
  std::error_code ec;
  bool ok = fs::create_directory(files, ec);

  // The store as it stood at one moment, and the settings as they are now.
  std::vector<std::string> members;
  std::string identity;
  const std::optional<ServerStore> server = serverStoreOf(dataDir);
  if (ok && server) {
    // Kept on a server: the records of its schema, written from one snapshot.
    std::int64_t lines = 0;
    ok = static_cast<bool>(dumpServerStore(dataDir, (files / kServerDumpFile).string(),
                                           FLT10::desc().diskName, lines, identity));
    members.push_back(kServerDumpFile);
  } else if (ok && snapshotStore(dataDir, (files / kStoreFileName).string())) {
    members.push_back(kStoreFileName);
  } else {
    ok = false;
  }
  for (const std::string& name : settingsFiles(dataDir)) {
    if (!ok)
      break;
    // Read through the store gate: a settings file made a link to a store's file since it was
    // listed is not opened.
    const GatedRead read = readThroughGate((fs::path(dataDir) / name).string());
    const GatedFile copy =
        GatedFile::openOwn((files / name).string(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ok = read.bytes && copy.isOpen() && writeAll(copy.fd(), *read.bytes);
    members.push_back(name);
  }
  if (ok) {
    // Named as the backup program names its archives: restored, the archive is known for this
    // set's own (on a server by the set's identity), not asked about as another's.
    IniFile named(settingsFileIn(files.string()));
    const bool madeNew = !fs::exists(named.path(), ec);
    ok = named.put(kBackupSection, kBackupSetKey, archivedSetName(dataDir, server, language)) &&
         (identity.empty() || named.put(kBackupSection, kBackupIdentityKey, identity));
    if (madeNew)
      members.push_back(fs::path(named.path()).filename().string());
  }

  auto resolve = [this](const std::string& program) {
    std::string found = findProgram(program, m_tools.programDir);
    return found.empty() ? program : found;
  };
  if (ok) {
    // The members are named one by one: no shell expands a pattern, whatever the names hold.
    std::vector<std::string> zip = {resolve(m_tools.zip), "-q", "-X", archive.string()};
    zip.insert(zip.end(), members.begin(), members.end());
    ok = m_tools.run(zip, files.string()) == 0;
  }
  // The test runs only on an archive the zip program says it made.
  if (ok)
    ok = m_tools.run({resolve(m_tools.unzip), "-tqq", archive.string()}, run.string()) == 0;
  fs::remove_all(files, ec);
  if (!ok) {
    fs::remove_all(run, ec);
    return {};
  }
  return archive.string();
}

bool isEmailAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || address.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view domain = address.substr(at + 1);
  const std::size_t dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.')
    return false;
  if (address.front() == '-' || address.front() == '.')
    return false;
  for (char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == ';' || c == '<' || c == '>' ||
        c == '"' || c == '(' || c == ')' || c == '[' || c == ']' || c == '\\' || c == 0x7f)
      return false;
  return true;
}

EmailBackupOutcome EmailBackup::send(const EmailBackupRequest& request) {
  // A recipient that is no address would only reach the mail program as rubbish; left empty, the
  // user fills it in there.
  if (!request.recipient.empty() && !isEmailAddress(request.recipient)) {
    tell(textIn(request.language,
                "\"%1\" is not an e-mail address.|Type an address such as name@example.co.za, "
                "or leave it empty and fill it in in your e-mail program.",
                {request.recipient}),
         request.language);
    return EmailBackupOutcome::AddressRefused;
  }
  removeEarlierArchives(m_tools.workRoot);
  const std::string archive = packAndTest(request.dataDir, request.language);
  if (archive.empty()) {
    tell(textIn(request.language, "Back-up failed please contact Orvanta"), request.language);
    return EmailBackupOutcome::BackupFailed;
  }
  const fs::path folder = fs::path(archive).parent_path();

  tell(textIn(request.language, "Your e-mail program now opens a new message with the back-up "
                                "attached.|Check the address, and send the message from there."),
       request.language);
  std::string mail = findProgram(m_tools.mail, m_tools.programDir);
  std::vector<std::string> command = {mail.empty() ? m_tools.mail : mail};
  if (!request.subject.empty())
    command.insert(command.end(), {"--subject", request.subject});
  if (!request.text.empty())
    command.insert(command.end(), {"--body", request.text});
  command.insert(command.end(), {"--attach", archive});
  if (!request.recipient.empty())
    command.push_back(request.recipient);
  const SHORT code = m_tools.run(command, request.dataDir);
  if (code != 0) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    tellMailFailure(code, mail.empty() ? m_tools.mail : mail, request.language);
    return EmailBackupOutcome::MailFailed;
  }
  HandedOff::instance().add(folder);
  tell(textIn(request.language, "Please connect to the Internet and then|open your e-mail "
                                "program and click on Send/Receive"),
       request.language);
  return EmailBackupOutcome::HandedOff;
}

} // namespace ptl
