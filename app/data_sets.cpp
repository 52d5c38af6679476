#include "app/data_sets.h"

#include "app/app_state.h"
#include "app/program.h"
#include "data/files_codes.h"
#include "data/library_frame.h"
#include "platform/base/fixed_string.h"
#include "platform/base/ini_file.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/product_title.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_store.h"
#include "transactions/setup/breeds_units.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

DataSetServices& dataSetServices() {
  static DataSetServices services;
  return services;
}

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

std::string proposeFolder(const std::string& programDir, int count,
                          const std::vector<std::string>& usedFolders) {
  auto used = [&](const std::string& folder) {
    return std::any_of(usedFolders.begin(), usedFolders.end(), [&](const std::string& u) {
      return fs::path(withoutTrailingSeparator(text(u))).lexically_normal() ==
             fs::path(folder).lexically_normal();
    });
  };
  for (int n = std::max(count, 1);; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/DATA%03d", n);
    std::string folder = withoutTrailingSeparator(programDir) + name;
    if (!used(folder))
      return folder;
  }
}

bool isOldVersion(const std::string& versionText) {
  std::string t(clipped(versionText));
  double v = std::strtod(t.c_str(), nullptr);
  return v <= 2.0;
}

namespace {

// A version text as its numbers and the letters after the last one ("2.0c": 2, 0 and "C").
struct VersionParts {
  bool readable = false;
  std::vector<long> numbers;
  std::string letters;
};

VersionParts versionParts(const std::string& text) {
  VersionParts v;
  std::string t = upper(text);
  std::size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    v.readable = true;
    long n = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n < 100000000)
      n = n * 10 + (t[i++] - '0');
    v.numbers.push_back(n);
    if (i + 1 < t.size() && t[i] == '.' && std::isdigit(static_cast<unsigned char>(t[i + 1])))
      ++i;
    else
      break;
  }
  v.letters = t.substr(i);
  return v;
}

} // namespace

int compareVersions(const std::string& a, const std::string& b) {
  const VersionParts x = versionParts(a), y = versionParts(b);
  if (x.readable != y.readable)
    return x.readable ? 1 : -1;
  for (std::size_t i = 0; i < std::max(x.numbers.size(), y.numbers.size()); ++i) {
    const long p = i < x.numbers.size() ? x.numbers[i] : 0;
    const long q = i < y.numbers.size() ? y.numbers[i] : 0;
    if (p != q)
      return p < q ? -1 : 1;
  }
  const int letters = x.letters.compare(y.letters);
  return letters < 0 ? -1 : letters > 0 ? 1 : 0;
}

namespace {

DataSetLock& heldDataSetLock() {
  static DataSetLock lock;
  return lock;
}

} // namespace

const DataSetLock& openDataSetLock() {
  return heldDataSetLock();
}

DataSetChoice::DataSetChoice(DataSetServices services) : m_services(std::move(services)) {}

bool DataSetChoice::afrikaans() const {
  return globals().read([](const Globals& g) { return g.LANGUAGENO == 2; });
}

void DataSetChoice::tell(const std::string& message, const std::string& caption) {
  if (m_services.port)
    m_services.port->message(message, caption, Icon::Exclamation);
}

std::string DataSetChoice::folderOf(const OVS90& set) const {
  fs::path folder(text(set.SetDirectory.view()));
  if (folder.is_relative())
    folder = fs::path(m_services.programDir) / folder;
  return withoutTrailingSeparator(folder.lexically_normal().string());
}

bool DataSetChoice::openFolder(const std::string& folder) {
  if (makeFolder(folder))
    return true;
  tell(folder, "Error Creating Directory");
  return false;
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

bool DataSetChoice::refuseNewer(const std::string& folder) {
  const std::string stored = text(IniFile(settingsFileIn(folder)).get("SPECS", "Version", "1"));
  const std::string ours = FCVERSION();
  if (compareVersions(stored, ours) <= 0)
    return false;
  // Converting its files to this version's layouts would lose what the newer version added.
  if (afrikaans())
    tell("Hierdie datastel is laas deur weergawe " + stored + " van die program gebruik.|" +
             "Hierdie program is weergawe " + ours + ": gebruik weergawe " + stored +
             " of later om dit oop te maak.",
         productTitleIn(2));
  else
    tell("This data set was last used by version " + stored + " of the program.|" +
             "This program is version " + ours + ": open it with version " + stored + " or later.",
         productTitleIn(1));
  return true;
}

bool DataSetChoice::refuseNetworkFolder(const std::string& folder) {
  const FolderPlace place = folderPlace(m_services.probeFolder, folder);
  // A data set kept on a server keeps no store file in its folder, which may lie anywhere.
  if (!place.network || serverStoreOf(folder))
    return false;
  const int language = afrikaans() ? 2 : 1;
  tell(networkFolderMessage(folder, place, language), productTitleIn(language));
  return true;
}

VersionOutcome DataSetChoice::checkVersion(const std::string& folder) {
  const std::string specsPath = settingsFileIn(folder);
  std::string old = IniFile(specsPath).get("SPECS", "Version", "1").substr(0, 5);
  if (upper(old) == upper(FCVERSION()))
    return VersionOutcome::Current;
  if (refuseNewer(folder))
    return VersionOutcome::Newer;

  const bool af = afrikaans();
  const std::string checker = m_services.programFileDir + "/ptlconv";
  std::error_code ec;
  if (!fs::is_regular_file(checker, ec)) {
    tell(af ? "Die lêer-integriteitstoetser is nie gevind nie:|" + checker +
                  "|Die datastel se weergawe word nie aangeteken nie."
            : "The file integrity checker was not found:|" + checker +
                  "|The data set's version is not recorded.",
         "Pastrel File Integrity Checker");
    return VersionOutcome::CheckerMissing;
  }
  RunResult r = m_services.runChecker ? m_services.runChecker(checker, folder)
                                      : runAndWait(checker, {}, folder);
  if (!r.started || r.exitCode != 0) {
    std::string why = r.started ? "exit code " + std::to_string(r.exitCode) : r.error;
    tell((af ? "Die lêer-integriteitstoetser het nie geslaag nie ("
             : "The file integrity checker "
               "did not succeed (") +
             why +
             (af ? ").|Die datastel se weergawe word nie aangeteken nie."
                 : ").|The data set's version is not recorded."),
         "Pastrel File Integrity Checker");
    return VersionOutcome::CheckerFailed;
  }

  if (isOldVersion(old)) {
    static const char* const kUpgrades[] = {"CONVFEEDS", "CONVERTOLD"};
    ProcedureRegistry none;
    const ProcedureRegistry& registry = m_services.registry ? *m_services.registry : none;
    // Both or neither: a version is recorded only once the set is fully upgraded.
    for (const char* name : kUpgrades) {
      if (!registry.has(name)) {
        if (m_services.errors)
          m_services.errors->throwMessage(Msg::ProcedureNotDefined, name);
        return VersionOutcome::UpgradeMissing;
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
        return VersionOutcome::UpgradeFailed;
    }
  }
  IniManager(specsPath).update("SPECS", "Version", FCVERSION());
  return VersionOutcome::Checked;
}

bool DataSetChoice::choose(const OVS90& set) {
  const std::string folder = folderOf(set);
  // Before anything is made there: a folder on the network is not used at all.
  if (refuseNetworkFolder(folder))
    return false;
  if (!openFolder(folder))
    return false;
  // Held from here on, so that no restore starts between the check and the use. A lock file
  // that cannot be made (a read-only folder) keeps nobody out: a restore there fails anyway.
  DataSetLock lock = DataSetLock::shared(folder);
  if (lock.outcome() == DataSetLock::Outcome::InUse) {
    const bool af = afrikaans();
    tell(
        af ? "Die rugsteunprogram herstel tans hierdie datastel.|Probeer weer wanneer dit klaar is."
           : "The backup program is restoring this data set.|Try again when it has finished.",
        productTitleIn(af ? 2 : 1));
    return false;
  }
  if (refuseNewer(folder)) {
    m_outcome = VersionOutcome::Newer;
    return false;
  }
  recordChoice(set, folder);
  // The set chosen before is let go of only now.
  heldDataSetLock() = std::move(lock);
  m_outcome = checkVersion(folder);
  return true;
}

int seedDefaultUnits(Session& session) {
  return addDefaultUnits(session).added;
}

} // namespace ptl
