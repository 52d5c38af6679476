#include "app/data_sets.h"

#include "app/program.h"
#include "app/set_title.h"
#include "data/data_set_folder.h"
#include "data/data_version.h"
#include "data/files_codes.h"
#include "data/globals.h"
#include "platform/base/decimal.h"
#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/base/plain_number.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"
#include "transactions/setup/breeds_units.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace ptl {

namespace {

std::string upper(std::string_view s) {
  std::string out(clipped(s));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::string text(std::string_view s) {
  return std::string(clipped(s));
}

// The folder with the same spelling whether or not it ends in a separator.
std::string withoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

} // namespace

bool makeFolder(const std::string& folder) {
  std::error_code ec;
  fs::path path = fs::path(folder).lexically_normal();
  fs::path prefix;
  // Parents first, each on its own; one that already exists is fine.
  for (const fs::path& part : path) {
    prefix /= part;
    if (part.empty() || prefix == path.root_path())
      continue;
    fs::create_directory(prefix, ec);
  }
  return fs::is_directory(path, ec);
}

bool makeNewDataSet(const std::string& folder, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why)
      *why = reason;
    return false;
  };
  if (!makeFolder(folder))
    return fail(userText("the folder %1 cannot be made", {folder}));
  // A set kept on a server makes its schema when it is first opened.
  if (serverStoreOf(folder))
    return true;
  std::error_code ec;
  const bool storeThere = fs::exists(fs::path(folder) / kStoreFileName, ec);
  if (!storeThere && holdsDataSet(folder))
    return fail(userText(
        "the folder %1 holds a data set without its store file: restore it from its backup",
        {folder}));
  DbResult made;
  if (!Database::open(folder, &made))
    return fail(made.text);
  return true;
}

std::string newDataSetRefusal(const std::string& folder, const std::string& why) {
  const std::string reason = why.empty() ? folder : why;
  return userText("The data set was not added: %1.", {reason});
}

std::string proposeFolder(const std::string& programDir, int count,
                          const std::vector<std::string>& usedFolders) {
  auto used = [&](const std::string& folder) {
    return std::any_of(usedFolders.begin(), usedFolders.end(), [&](const std::string& u) {
      return fs::path(withoutTrailingSeparator(text(u))).lexically_normal() ==
             fs::path(folder).lexically_normal();
    });
  };
  // Anything in it (a deleted set's store, settings or backups, or whatever else): not free. A
  // folder that cannot be looked into is not taken either.
  auto holdsFiles = [](const std::string& folder) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec)))
      return ec && ec != std::errc::no_such_file_or_directory;
    return !fs::is_directory(folder, ec) || !fs::is_empty(folder, ec) || ec;
  };
  for (int n = std::max(count, 1);; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/DATA%03d", n);
    std::string folder = withoutTrailingSeparator(programDir) + name;
    if (!used(folder) && !holdsFiles(folder))
      return folder;
  }
}

bool isOldVersion(const std::string& versionText) {
  // The number the version starts with: "2.0b" and "2.0.3" are 2.0, no number at all the oldest.
  std::string_view text = clipped(versionText);
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
  std::size_t end = text.find_first_not_of("0123456789");
  if (end != std::string_view::npos && text[end] == '.')
    end = text.find_first_not_of("0123456789", end + 1);
  const std::optional<Number> v = Number::parse(text.substr(0, end));
  return !v || *v <= Number(2);
}

namespace {

DataSetLock& heldDataSetLock() {
  static DataSetLock lock;
  return lock;
}

// The chosen set's store on its server, kept open while the set is chosen: its connection's
// hold on the set is what a restore or a year end on another computer asks, window or none.
std::shared_ptr<Database>& heldServerStore() {
  static std::shared_ptr<Database> store;
  return store;
}

} // namespace

DataSetLock& openDataSetLock() {
  return heldDataSetLock();
}

void showSetChoice(UserPort* port, const SetChoice& choice) {
  if (port && !choice.message.empty())
    port->message(choice.message, choice.caption, Icon::Exclamation);
}

DataSetChoice::DataSetChoice(DataSetServices services) : m_services(std::move(services)) {}

SetChoice DataSetChoice::refused(std::string message) const {
  return {SetChoice::Outcome::Refused, std::move(message), productTitle()};
}

std::string DataSetChoice::folderOf(const OVS90& set) const {
  fs::path folder(text(set.SetDirectory.view()));
  if (folder.is_relative())
    folder = fs::path(m_services.programDir) / folder;
  return withoutTrailingSeparator(folder.lexically_normal().string());
}

bool DataSetChoice::isOpenSet(const std::string& folder) const {
  const std::string open = text(globals().read([](const Globals& g) { return g.DATADIR.str(); }));
  return !open.empty() && fs::path(withoutTrailingSeparator(open)).lexically_normal() ==
                              fs::path(folder).lexically_normal();
}

bool DataSetChoice::openFolder(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

std::optional<std::string> DataSetChoice::missingFolderRefusal(const std::string& folder) const {
  std::error_code ec;
  if (fs::is_directory(folder, ec))
    return std::nullopt;
  // A folder on a disk that is not connected: made anew, the set would open empty.
  return userText("The data set's folder %1 is not there.|If it is on a disk that is not "
                  "connected, connect the disk and choose the data set again; otherwise restore "
                  "it from its backups (Back Up / Restore).|Nothing has been made in its place.",
                  {folder});
}

std::optional<SetChoice> DataSetChoice::cutOffRestore(const std::string& folder,
                                                      std::string& undone) {
  // A restore cut off half-way is undone before anything of the set is read: the set is then as
  // it was before that restore.
  const SettledReplace settled = settleCutOffReplace(folder);
  switch (settled.outcome) {
  case CutOffReplace::None:
    return std::nullopt;
  case CutOffReplace::Undone:
    undone =
        userText("A restore of this data set was cut off before it had finished.|The data set's "
                 "files as they were before it have been put back.");
    return std::nullopt;
  case CutOffReplace::Finished:
    undone = userText(
        "A restore of this data set was cut off just before it had finished.|It has now been "
        "finished: the data set is the one restored, its settings included.");
    return std::nullopt;
  case CutOffReplace::Busy:
    // A server holds the set alone for a restore's session until that session ends, also when
    // the backup program that began it was stopped: the server is then still undoing it.
    if (serverStoreOf(folder))
      return refused(
          userText("A restore holds this data set alone on its server: the backup program "
                   "is restoring it, or the server is still undoing a restore that was "
                   "stopped.|Try again in a minute."));
    return refused(userText("The backup program is restoring this data set.|Try again when it has "
                            "finished."));
  case CutOffReplace::Held: {
    // Only the program that takes the set alone puts a restore right: never under another's
    // hold, which no restore could have been cut off under.
    const std::string marker = (fs::path(folder) / kReplaceMarker).string();
    return refused(userText("The folder of this data set holds the record of a restore, %1, "
                            "while another program has the data set open.|Nothing has been "
                            "changed. It is not opened: close the data set in every other "
                            "program and choose it again.",
                            {marker}));
  }
  default:
    // Nothing is known of a restore while its record cannot be read: the set is left as it is.
    if (settled.markerUnread) {
      const std::string marker = (fs::path(folder) / kReplaceMarker).string();
      return refused(userText("The record of a restore of this data set, %1, could not be read "
                              "safely:|%2|Nothing has been changed. It is not opened.",
                              {marker, settled.text}));
    }
    return refused(userText("A restore of this data set was cut off before it had finished, and "
                            "its files cannot all be put back as they were:|%1|It is not opened.",
                            {settled.text}));
  }
}

std::optional<SetChoice> DataSetChoice::lostStore(const std::string& folder) {
  m_readOnly = false;
  // A set kept on a server keeps no store file in its folder.
  if (serverStoreOf(folder))
    return std::nullopt;
  const std::string store = (fs::path(folder) / kStoreFileName).string();
  DbResult opened;
  auto db = Database::open(folder, &opened, m_services.probeFolder, MissingStore::Refuse);
  if (db) {
    m_readOnly = db->readOnly();
    return std::nullopt;
  }
  if (opened.status == DbStatus::Missing) {
    // Its backups hold its data: an empty store made beside them would be posted into.
    return offerRestore(folder, lostStoreMessage(folder, userLanguage()));
  }
  if (opened.status == DbStatus::Damaged) {
    return offerRestore(folder,
                        userText("The data set's store file %1 is not a store of data, or is "
                                 "damaged.|Restore the data set from its backups (Back Up / "
                                 "Restore). It is not opened.",
                                 {store}));
  }
  return refused(userText("The data set's store file %1 cannot be opened:|%2|It is not opened.",
                          {store, opened.text}));
}

SetChoice DataSetChoice::offerRestore(const std::string& folder, const std::string& why) {
  if (!m_services.port)
    return refused(why);
  // The backup program can replace the set: offered only to a user who may start it.
  if (m_services.mayStartBackup && !m_services.mayStartBackup())
    return refused(why);
  if (m_services.port->message(why + userText("|Start the restore now?"), productTitle(),
                               Icon::Exclamation, ButtonYes | ButtonNo, ButtonNo) != ButtonYes)
    return {SetChoice::Outcome::Kept, {}, {}};
  // The backup program works on the set it is handed, this one, which is not opened: the set
  // another program has chosen stays that program's. The set's settings name the program folder
  // the backup program takes its own settings from.
  if (text(IniFile(settingsFileIn(folder)).get("SPECS", "Path", "")).empty())
    IniManager(settingsFileIn(folder)).update("SPECS", "Path", m_services.programDir);
  const std::string program = m_services.programFileDir + "/ptlback";
  const RunResult r = m_services.startBackup ? m_services.startBackup(program, folder)
                                             : startDetached(program, {folder}, folder);
  if (!r.started)
    return {SetChoice::Outcome::Refused,
            userText("The backup program could not be started:|") + r.error, "Back Up / Restore"};
  return {SetChoice::Outcome::Kept, {}, {}};
}

std::string DataSetChoice::readOnlyNotice(const std::string& folder) const {
  return userText("The data set in %1 can be read, but not saved: its folder or store file "
                  "cannot be written by this program.|Nothing posted or changed in it is saved. "
                  "Allow writing there and choose it again to work in it.",
                  {folder});
}

void DataSetChoice::recordChoice(const OVS90& set, const std::string& folder) {
  const std::string name = text(set.SetName.view());
  IniManager program(settingsFileIn(m_services.programDir));
  program.update("USER", "Name", name);
  program.update("USER", "Datadrive", folder);
  program.update("USER", "LastUsed", std::to_string(set.DataSetNumber));

  IniManager specs(settingsFileIn(folder));
  specs.update("SPECS", "Path", text(m_services.programDir));
  specs.update("SPECS", "User", name);
  specs.update("SPECS", "Add1", text(set.Add1.view()));
  specs.update("SPECS", "Add2", text(set.Add2.view()));
  specs.update("SPECS", "PCode", text(set.PCode.view()));
  specs.update("SPECS", "Telephone", text(set.Telephone.view()));
  specs.update("SPECS", "Faxnumber", text(set.FaxNumber.view()));

  setSetTitle(name + " - " + folder);
  globals().update([&](Globals& g) { g.DATADIR = folder; });
  if (m_services.chosen)
    m_services.chosen(folder);
}

DbResult DataSetChoice::storedVersion(const std::string& folder, std::string& version,
                                      std::shared_ptr<Database>* keep) {
  const std::string inFolder = text(IniFile(settingsFileIn(folder)).get("SPECS", "Version", ""));
  version = inFolder.empty() ? "1" : inFolder;
  if (!serverStoreOf(folder))
    return DbResult::ok();
  DbResult opened;
  auto db = Database::open(folder, &opened);
  if (!db)
    return opened;
  if (keep)
    *keep = db;
  std::optional<std::string> kept;
  if (DbResult r = readServerVersion(*db, kept); !r)
    return r;
  if (kept) {
    version = *kept;
    return DbResult::ok();
  }
  // Recorded in a computer's folder before the schema kept it: taken into the schema once, so
  // that every other computer finds it there.
  return inFolder.empty() ? DbResult::ok() : recordServerVersion(*db, inFolder);
}

DbResult DataSetChoice::recordVersion(const std::string& folder) {
  if (serverStoreOf(folder)) {
    DbResult opened;
    auto db = Database::open(folder, &opened);
    if (!db)
      return opened;
    if (DbResult r = recordServerVersion(*db, FCVERSION()); !r)
      return r;
  }
  IniManager(settingsFileIn(folder)).update("SPECS", "Version", FCVERSION());
  return DbResult::ok();
}

std::string DataSetChoice::serverFailure(const DbResult& why) const {
  if (why.status == DbStatus::Unreachable)
    return userText("The server of this data set cannot be reached:|%1|Nothing in the data set "
                    "has been changed: choose it again once the server can be reached.",
                    {why.text});
  // Its schema gone (dropped, or the settings name another database): nothing is made in its
  // place, and the user learns where the data was to be.
  if (why.status == DbStatus::Missing)
    return userText(
        "The data set's schema is no longer on its server, though the data set has been "
        "opened on it before.|No empty schema has been made in its place: restore the "
        "data set from its backup, or look at its settings.");
  return userText(
      "The data set on the server cannot be opened:|%1|Nothing in the data set has been changed.",
      {why.text});
}

std::optional<std::string> DataSetChoice::newerRefusal(const std::string& stored) const {
  const std::string ours = FCVERSION();
  if (compareVersions(stored, ours) <= 0)
    return std::nullopt;
  // Converting its files to this version's layouts would lose what the newer version added.
  return userText("This data set was last used by version %1 of the program.|This program is "
                  "version %2: open it with version %1 or later.",
                  {stored, ours});
}

std::optional<std::string> DataSetChoice::networkFolderRefusal(const std::string& folder) const {
  const FolderPlace place = folderPlace(m_services.probeFolder, folder);
  // A data set kept on a server keeps no store file in its folder, which may lie anywhere.
  if (!place.network || serverStoreOf(folder))
    return std::nullopt;
  return networkFolderMessage(folder, place, userLanguage());
}

VersionCheck DataSetChoice::checkVersion(const std::string& folder) {
  std::string stored;
  if (DbResult r = storedVersion(folder, stored); !r)
    return {VersionOutcome::Unreachable, serverFailure(r), productTitle()};
  const std::string old = stored.substr(0, 5);
  if (upper(old) == upper(FCVERSION()))
    return {VersionOutcome::Current, {}, {}};
  if (std::optional<std::string> newer = newerRefusal(stored))
    return {VersionOutcome::Newer, std::move(*newer), productTitle()};

  const std::string checkerTitle = userText("Pastrel File Integrity Checker");
  const std::string checker = m_services.programFileDir + "/ptlconv";
  std::error_code ec;
  if (!fs::is_regular_file(checker, ec)) {
    return {VersionOutcome::CheckerMissing,
            userText("The file integrity checker was not found:|%1|The data set's version is not "
                     "recorded.",
                     {checker}),
            checkerTitle};
  }
  RunResult r = m_services.runChecker ? m_services.runChecker(checker, folder)
                                      : runAndWait(checker, {}, folder);
  if (!r.started || r.exitCode != 0) {
    std::string why = !r.started ? r.error : userText("exit code %1", {std::to_string(r.exitCode)});
    return {VersionOutcome::CheckerFailed,
            userText("The file integrity checker did not succeed (") + why +
                userText(").|The data set's version is not recorded."),
            checkerTitle};
  }

  if (isOldVersion(old)) {
    static const char* const kUpgrades[] = {"CONVFEEDS", "CONVERTOLD"};
    ProcedureRegistry none;
    const ProcedureRegistry& registry = m_services.registry ? *m_services.registry : none;
    // Both or neither: a version is recorded only once the set is fully upgraded.
    for (const char* name : kUpgrades) {
      if (!registry.has(name)) {
        if (!m_services.errors)
          return {VersionOutcome::UpgradeMissing, {}, {}};
        const MessageText missing = m_services.errors->message(Msg::ProcedureNotDefined, name);
        return {VersionOutcome::UpgradeMissing, missing.text, missing.title};
      }
    }
    Session session(m_services.port);
    session.errors = m_services.errors;
    session.dataDir = folder;
    for (const char* name : kUpgrades) {
      session.GLOBALRESPONSE = NoResponse;
      registry.call(name, session, m_services.errors);
      // An upgrade that could not be written leaves the set as it was: the version stays, so
      // the upgrades run again when the set is next opened.
      if (session.GLOBALRESPONSE == RequestCancelled)
        return {VersionOutcome::UpgradeFailed, {}, {}};
    }
  }
  if (DbResult r = recordVersion(folder); !r) {
    return {VersionOutcome::Unreachable, serverFailure(r), productTitle()};
  }
  return {VersionOutcome::Checked, {}, {}};
}

SetChoice DataSetChoice::choose(const OVS90& set) {
  const std::string folder = folderOf(set);
  // A folder on the network is not used at all.
  if (std::optional<std::string> why = networkFolderRefusal(folder))
    return refused(std::move(*why));
  if (std::optional<std::string> why = missingFolderRefusal(folder))
    return refused(std::move(*why));
  // Its settings name its program folder and where it is kept: a settings file that cannot be
  // read is told by its name, and the set is not opened on what it might have said.
  if (std::optional<std::string> why = settingsUnreadable(settingsFileIn(folder)))
    return refused(*why + userText("|It is not opened."));
  std::string undone;
  if (std::optional<SetChoice> cut = cutOffRestore(folder, undone))
    return std::move(*cut);
  SetChoice choice = chooseSettled(set, folder);
  // What became of the set's files comes first, whatever came of the choice.
  if (!undone.empty()) {
    choice.message = choice.message.empty() ? undone : undone + "||" + choice.message;
    choice.caption = productTitle();
  }
  return choice;
}

SetChoice DataSetChoice::chooseSettled(const OVS90& set, const std::string& folder) {
  // Held from here on, so that no restore starts between the check and the use. A lock file
  // that cannot be made (a read-only folder) keeps nobody out: a restore there fails anyway.
  // A lock that cannot be taken (a link or a folder in the lock file's place) would leave the set
  // open to a restore.
  DataSetLock lock = DataSetLock::shared(folder);
  if (lock.outcome() == DataSetLock::Outcome::InUse)
    return refused(
        userText("Another program is using this data set alone: the backup program is "
                 "restoring it, or a year end is moving it.|Try again when it has finished."));
  if (!lock.held())
    return refused(userText("This data set cannot be held for this program:|%1|It is not "
                            "opened: without its lock a restore or a year end could replace it "
                            "while it is open here.",
                            {lock.error()}));
  // Held, no restore is at work in it: what a restore cut off left behind goes.
  removeRestoreLeftovers(folder);
  // Looked at while no restore can replace it.
  if (std::optional<SetChoice> lost = lostStore(folder))
    return std::move(*lost);
  std::string stored;
  std::shared_ptr<Database> server;
  if (DbResult r = storedVersion(folder, stored, &server); !r) {
    // A server that is away is only away: the set is opened once it is back.
    m_outcome = VersionOutcome::Unreachable;
    SetChoice away = refused(serverFailure(r));
    away.serverAway = r.status == DbStatus::Unreachable;
    return away;
  }
  if (std::optional<std::string> why = newerRefusal(stored)) {
    m_outcome = VersionOutcome::Newer;
    return refused(std::move(*why));
  }
  // The windows open on the set chosen now go on working on its files: they close first, each as
  // if the user closed it, and one kept open keeps that set chosen. The set chosen again keeps
  // its windows, which work on the files it names.
  if (!isOpenSet(folder) && m_services.closeWindows && !m_services.closeWindows())
    return {SetChoice::Outcome::Kept, {}, {}};
  SetChoice chosen;
  if (m_readOnly) {
    chosen.message = readOnlyNotice(folder);
    chosen.caption = productTitle();
  }
  recordChoice(set, folder);
  // The set chosen before is let go of only now.
  heldDataSetLock() = std::move(lock);
  heldServerStore() = std::move(server);
  VersionCheck checked = checkVersion(folder);
  m_outcome = checked.outcome;
  // After the notice that the set cannot be saved, what the check found.
  if (!checked.message.empty()) {
    if (chosen.message.empty()) {
      chosen.message = std::move(checked.message);
      chosen.caption = std::move(checked.caption);
    } else {
      chosen.message += "||" + checked.message;
    }
  }
  return chosen;
}

int seedDefaultUnits(Session& session) {
  const DefaultUnitsResult seeded = addDefaultUnits(session);
  showPostingResult(session.userPort(), seeded.posting);
  return seeded.added;
}

} // namespace ptl
