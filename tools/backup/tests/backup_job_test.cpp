#include "data/data_version.h"
#include "data/dictionary.h"
#include "data/language_number.h"
#include "data/library_start_stop.h"
#include "platform/base/data_set_lock.h"
#include "platform/base/host.h"
#include "platform/base/ini_file.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"
#include "platform/records/store.h"
#include "platform/records/testing/own_server.h"
#include "platform/records/testing/store_edits.h"
#include "platform/records/testing/test_stores.h"
#include "tools/backup/backup_job.h"
#include "tools/backup/job_helpers.h"
#include "tools/backup/restore_job.h"
#include "ui/language_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The messages in Afrikaans, as the backup program's language source gives them.
BackupWords shippedAfrikaans() {
  const LanguageSource source =
      parseLanguageSource(readFile(fs::path(PTL_LANG_SOURCES) / "PTLBACK.lang"), "PTLBACK");
  EXPECT_TRUE(source.errors.empty());
  std::map<std::string, std::string, std::less<>> texts;
  for (const SourceStructure& s : source.structures)
    if (s.single && s.procedure == kBackupTextsProcedure && s.singleText.texts.size() > 1)
      texts[s.structure] = s.singleText.texts[1];
  EXPECT_EQ(texts.size(), backupTexts().size()) << "every message has its Afrikaans";
  return BackupWords(std::move(texts));
}

// Whether a command has `marker`: an option ("-X") as a whole argument, anything else (a file's
// name) as part of one. The temporary files' random names can hold an option's letters ("-X..."),
// so an option matched as part of a path would take another step for the one meant.
bool holds(const std::vector<std::string>& command, const std::string& marker) {
  const bool option = !marker.empty() && marker.front() == '-';
  return std::any_of(command.begin(), command.end(), [&](const std::string& arg) {
    return option ? arg == marker : arg.find(marker) != std::string::npos;
  });
}

// How a backup's step goes wrong in a test.
enum class Fault {
  Fails,          // the command answers an error
  SizeLimitAfter, // the command succeeds; after it no file may grow beyond 100 bytes
  Killed,         // the program is killed at the command
};

// Lowers (or lifts) the size this program may write a file to; a write beyond it fails with
// "File too large" rather than ending the program.
void limitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  limit.rlim_cur = std::min(bytes, limit.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// One member of an archive, read with the real unzip.
std::string member(const fs::path& archive, const std::string& name) {
  RunOptions o;
  o.captureOutput = true;
  RunResult r = runAndWait("unzip", {"-p", archive.string(), name}, o);
  return r.started && r.exitCode == 0 ? r.output : "<missing>";
}

// A zip archive written byte by byte, so that a test can put in it what no zip program would:
// links, absolute paths, names twice. Every member is stored uncompressed, made on Unix.
struct ZipMember {
  std::string name;
  std::string data;
  unsigned mode = 0100644;    // a plain file; 0120777 a link whose data is its target
  bool wrongChecksum = false; // its headers give a checksum its data does not have
};

std::uint32_t crc32(const std::string& data) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data)
    c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// A file's bytes, shown by their size and checksum when they differ.
struct FileBytes {
  std::string bytes;
  bool operator==(const FileBytes&) const = default;
};

void PrintTo(const FileBytes& f, std::ostream* os) {
  *os << f.bytes.size() << " bytes, CRC " << std::hex << crc32(f.bytes) << std::dec;
}

// The files of a folder, byte for byte, but for the data set's own (its store with its journal,
// its lock and its settings files): the archives and whatever a backup leaves beside them.
// Hidden files (temporary ones) only when `hidden`.
std::map<std::string, FileBytes> filesIn(const fs::path& folder, bool hidden = true) {
  std::map<std::string, FileBytes> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const std::string extension = e.path().extension().string();
    if (!e.is_regular_file() || name.rfind("pastrel.", 0) == 0 || extension == ".INI" ||
        (!hidden && name.front() == '.'))
      continue;
    found[name] = {readFile(e.path())};
  }
  return found;
}

void writeZip(const fs::path& file, const std::vector<ZipMember>& members) {
  std::string out, central;
  auto put = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (const ZipMember& m : members) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32(m.data) ^ (m.wrongChecksum ? 1u : 0u),
                        size = static_cast<std::uint32_t>(m.data.size());
    const auto nameLength = static_cast<std::uint32_t>(m.name.size());
    put(out, 0x04034b50, 4); // local header
    put(out, 10, 2);         // version needed
    put(out, 0, 2);          // flags
    put(out, 0, 2);          // stored
    put(out, 0, 2);          // time
    put(out, 0x21, 2);       // 1 January 1980
    put(out, crc, 4);
    put(out, size, 4);
    put(out, size, 4);
    put(out, nameLength, 2);
    put(out, 0, 2);
    out += m.name + m.data;
    put(central, 0x02014b50, 4);      // central directory header
    put(central, (3u << 8) | 30u, 2); // made on Unix
    put(central, 10, 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0, 2);
    put(central, 0x21, 2);
    put(central, crc, 4);
    put(central, size, 4);
    put(central, size, 4);
    put(central, nameLength, 2);
    put(central, 0, 2); // extra
    put(central, 0, 2); // comment
    put(central, 0, 2); // disk
    put(central, 0, 2); // internal attributes
    put(central, m.mode << 16, 4);
    put(central, offset, 4);
    central += m.name;
  }
  const auto centralAt = static_cast<std::uint32_t>(out.size());
  out += central;
  put(out, 0x06054b50, 4); // end of central directory
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, static_cast<std::uint32_t>(members.size()), 2);
  put(out, static_cast<std::uint32_t>(members.size()), 2);
  put(out, static_cast<std::uint32_t>(central.size()), 4);
  put(out, centralAt, 4);
  put(out, 0, 2);
  writeFile(file, out);
}

// A small file system of its own (a tmpfs of `size`, "2m" say) over `folder`, mounted in a mount
// namespace of this thread and the programs it starts, so that no other program sees it and it
// goes with the test. Where the machine allows no mounting, why() says so.
class SmallDisk {
public:
  SmallDisk(const fs::path& folder, const std::string& size) : m_folder(folder) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      m_why = std::string("no mount namespace of our own: ") + std::strerror(errno);
      return;
    }
    const std::string options = "size=" + size;
    if (::mount("ptl-small-disk", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      m_why = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
      return;
    }
    m_mounted = true;
  }
  ~SmallDisk() {
    if (m_mounted)
      ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& why() const { return m_why; }

private:
  fs::path m_folder;
  bool m_mounted = false;
  std::string m_why;
};

// Writes `file` until its disk is full.
void fillUp(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string chunk(65536, 'x');
  for (std::size_t size = chunk.size(); size > 0; size /= 2)
    while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
  EXPECT_EQ(fs::space(file.parent_path()).available, 0u);
}

// The temporary folder of this program and the programs it starts, for as long as it lives.
class TemporaryFolder {
public:
  explicit TemporaryFolder(const fs::path& folder) {
    if (const char* old = std::getenv("TMPDIR"))
      m_old = old;
    fs::create_directories(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolder() {
    if (m_old)
      ::setenv("TMPDIR", m_old->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
  std::optional<std::string> m_old;
};

// The names of the backups' folders in the temporary folder `folder`.
std::set<std::string> stagingFolders(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("ptl-backup-", 0) == 0)
      names.insert(e.path().filename().string());
  return names;
}

// Answers every question with `answer` and everything else from the script.
class AnsweringPort : public ScriptedUserPort {
public:
  Button answer = ButtonYes;
  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override {
    Button b = ScriptedUserPort::message(text, caption, icon, buttons, defaultButton);
    return icon == Icon::Question ? answer : b;
  }
};

class BackupJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    loadLibrary();
    fs::create_directories(data());
    fs::create_directories(target());
    ASSERT_TRUE(Database::open(data().string()));
  }
  fs::path data() const { return dir.path() / "data set"; }
  // A name a shell would expand or split: it must reach the zip program verbatim.
  fs::path target() const { return dir.path() / "usb $(touch hacked) 'x'"; }
  BackupSettings settings() const {
    BackupSettings s;
    s.dataDir = data().string();
    s.baseName = "Ptl";
    return s;
  }
  // Marks the data set so that each archive can be told from the others: in a settings file and in
  // the store.
  void mark(const std::string& run) {
    writeFile(data() / "PTLAPP.INI", "[Run]\nNo=" + run + "\n");
    auto db = Database::open(data().string());
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    if (t.check().status == DbStatus::Missing) {
      ASSERT_TRUE(t.create());
    }
    FLW01 r;
    r.clear();
    r.AnimalCode = run;
    ASSERT_TRUE(t.insert(&r));
  }
  void addTransactionLines(int n) {
    auto db = Database::open(data().string());
    Table t(db, FLT10::desc(), FLT10::desc().diskName);
    if (t.check().status == DbStatus::Missing) {
      ASSERT_TRUE(t.create());
    }
    for (int i = 0; i < n; ++i) {
      FLT10 r;
      r.clear();
      ASSERT_TRUE(t.insert(&r));
    }
  }
  // W90:LastTransaction of each FLW90 record in file order.
  std::vector<LONG> lastTransactions() {
    auto db = Database::open(data().string());
    Table t(db, FLW90::desc(), FLW90::desc().diskName);
    std::vector<LONG> values;
    if (!t.check())
      return values;
    Cursor c(t, -1);
    c.toStart();
    FLW90 r;
    while (c.next(&r))
      values.push_back(r.LastTransaction);
    return values;
  }
  std::map<std::string, std::string> generations() const {
    std::map<std::string, std::string> g;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.path().extension() == ".Zip" || e.path().extension() == ".Old")
        g[e.path().filename().string()] = readFile(e.path());
    return g;
  }

  // The bytes of a store made in a folder of its own by `make`, as a backup would pack it.
  std::string storeMadeBy(const std::function<void(const std::shared_ptr<Database>&)>& make) {
    const fs::path folder = dir.path() / "made";
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
      auto db = Database::open(folder.string());
      make(db);
    }
    return readFile(folder / kStoreFileName);
  }
  // The data set as it stands: its store and settings file, byte for byte.
  std::string dataSetBytes() const {
    return readFile(data() / kStoreFileName) + "|" + readFile(data() / "PTLAPP.INI");
  }
  // The transaction lines in the data set.
  std::int64_t transactionLines() {
    auto db = Database::open(data().string());
    return Table(db, FLT10::desc(), FLT10::desc().diskName).count();
  }
  // The record of a backup (W90:LastTransaction) is in that backup's own archive, with the count
  // of the lines the archive holds, so that a restore brings both back as they were; a backup
  // that fails leaves no record claiming it was made, nor changes the one a good backup wrote.
  void checkTheBackupRecordTravelsWithItsArchive() {
    addTransactionLines(3);
    // The test of the copy in the data folder fails, then that of the drive's copy.
    const auto failAt = [](const std::string& place) -> BackupRunner {
      return [place](const std::vector<std::string>& command, const std::string& cwd) {
        if (holds(command, "-tqq") && holds(command, place))
          return 9;
        return runBackupCommand(command, cwd);
      };
    };
    EXPECT_EQ(BackupMaker(settings(), &port, failAt(data().string())).make(target().string()),
              BackupOutcome::LocalFailed);
    EXPECT_TRUE(lastTransactions().empty()) << "no backup was made";

    // Lines posted while the archive is packed are in neither the archive nor its record.
    BackupMaker maker(settings(), &port, [&](const auto& command, const auto& cwd) {
      if (holds(command, "-X"))
        addTransactionLines(2);
      return runBackupCommand(command, cwd);
    });
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
    EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});
    EXPECT_EQ(transactionLines(), 5);

    EXPECT_EQ(BackupMaker(settings(), &port, failAt(target().string())).make(target().string()),
              BackupOutcome::TargetFailed);
    EXPECT_EQ(lastTransactions(), std::vector<LONG>{3}) << "the good backup's record is kept";

    port.answer = ButtonYes;
    port.shown.clear();
    ASSERT_EQ(BackupRestorer(settings(), &port).restore(listArchives(data().string()).front(), ""),
              RestoreOutcome::Done)
        << (port.shown.empty() ? "" : port.shown.back().text);
    EXPECT_EQ(transactionLines(), 3);
    EXPECT_EQ(lastTransactions(), std::vector<LONG>{3}) << "the restored set is backed up";
  }
  RestoreOutcome restoreFrom(const std::vector<ZipMember>& members) {
    writeZip(data() / "Ptl09.Zip", members);
    return restoreArchive("Ptl09.Zip");
  }
  // The restore of `row` in a program of its own, killed after step `stop` of putting the files
  // in place; its status as waitpid gives it.
  int restoreInAProgramKilledAfter(const RegisterRow& row, int stop) {
    const pid_t child = ::fork();
    if (child == 0) {
      AnsweringPort yes;
      BackupRestorer restorer(settings(), &yes);
      restorer.onSwapStep([stop](int step) {
        if (step == stop)
          ::kill(::getpid(), SIGKILL);
      });
      ::_exit(restorer.restore(row, "") == RestoreOutcome::Done ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
  }
  // Restores the archive `name` in the data set's folder.
  RestoreOutcome restoreArchive(const std::string& name) {
    RegisterRow row;
    row.name = name;
    port.shown.clear();
    return BackupRestorer(settings(), &port).restore(row, "");
  }

  test::TempDir dir{"ptl-back"};
  AnsweringPort port;
};

TEST_F(BackupJobTest, SettingsComeFromTheDataSetAndProgramFolders) {
  struct Case {
    const char* name;
    std::optional<std::string> dataSetIni; // the data set's settings file, when there is one
    std::optional<std::string> programIni; // the program folder's settings file
    std::string base;
    bool dataDirIsProgramDatadrive;
    int language = 1; // the windows' language, which picks the help file
  };
  // Started in a set's folder, it works on that set, not on the one the program folder's settings
  // name as chosen last (by another main program, say); started in the program folder, on that
  // one, as the integrity checker does.
  const Case cases[] = {
      {"no settings at all", std::nullopt, std::nullopt, "OvSys", false},
      {"no Prog key", "[Specs]\nPath=@PROG@\n", "[USER]\nDatadrive=@DATA@\n", "OvSys", false},
      {"Prog as written by the main program", "[Specs]\nPath=@PROG@\n",
       "[USER]\nProg=Ptl\nDatadrive=@DATA@\n", "Ptl", false},
      {"started in the program folder", "[USER]\nProg=Ptl\nDatadrive=@DATA@\n", std::nullopt,
       "Ptl", true},
      {"long base name is cut to 7", "[Specs]\nPath=@PROG@\n", "[USER]\nProg=Feedyard2\n",
       "Feedyar", false},
      {"the language the main program speaks to all", "[Specs]\nPath=@PROG@\n",
       "[Language]\nNo=2\n", "OvSys", false, 2},
      {"the language of this user on this computer first", "[Specs]\nPath=@PROG@\n",
       "[Language]\nNo=2\n@USERKEY@=1\n", "OvSys", false, 1},
  };
  // As the main program writes them, and as an older install left them.
  for (const char* spelling : {"Orvan.ini", "Orvan.Ini"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + spelling);
      const fs::path current = dir.path() / "current";
      const fs::path prog = dir.path() / "prog";
      fs::remove_all(current);
      fs::remove_all(prog);
      fs::create_directories(current);
      fs::create_directories(prog);
      auto fill = [&](std::string s) {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"@PROG@", prog.string()},
              {"@DATA@", data().string()},
              {"@USERKEY@", perUserLanguageKey(hostName(), loginName())}})
          if (auto at = s.find(key); at != std::string::npos)
            s.replace(at, key.size(), value);
        return s;
      };
      if (c.dataSetIni)
        writeFile(current / spelling, fill(*c.dataSetIni));
      if (c.programIni)
        writeFile(prog / spelling, fill(*c.programIni));
      BackupSettings s = readBackupSettings(current.string());
      EXPECT_EQ(s.baseName, c.base);
      EXPECT_EQ(fs::path(s.dataDir), c.dataDirIsProgramDatadrive ? data() : current);
      EXPECT_EQ(s.language, c.language);
      EXPECT_EQ(fs::path(s.helpFile()).filename(), c.language == 2 ? "Velmorn.Hlp" : "Pastrel.Hlp");
    }
}

// Handed the folder of its set by the main program that started it, the backup program works on
// that set, wherever it was started and whichever set the program folder's settings name last; a
// folder handed over that is no set's (a link to one, a file, a folder of nothing) is refused in
// words that name it.
TEST_F(BackupJobTest, TheSetHandedOverIsTheOneWorkedOnAndIsLookedAtFirst) {
  const fs::path prog = dir.path() / "prog", yard1 = dir.path() / "DATA001";
  fs::create_directories(prog);
  fs::create_directories(yard1);
  writeFile(prog / kSettingsFile, "[USER]\nProg=Ptl\nDatadrive=" + data().string() + "\n");
  writeFile(yard1 / kSettingsFile, "[SPECS]\nPath=" + prog.string() + "\n");
  for (const fs::path& startedIn : {prog, yard1, data()}) {
    SCOPED_TRACE(startedIn.string());
    const BackupSettings s = readBackupSettings(startedIn.string(), yard1.string());
    EXPECT_EQ(fs::path(s.dataDir), yard1);
    EXPECT_EQ(s.baseName, "Ptl");
    EXPECT_FALSE(unfitHandedSet(yard1.string(), BackupWords()));
  }
  const fs::path link = dir.path() / "link", file = dir.path() / "file",
                 empty = dir.path() / "empty";
  fs::create_directory_symlink(yard1, link);
  writeFile(file, "not a folder");
  fs::create_directories(empty);
  for (const fs::path& handed : {link, file, empty, dir.path() / "gone"}) {
    SCOPED_TRACE(handed.string());
    const std::optional<std::string> unfit = unfitHandedSet(handed.string(), BackupWords());
    ASSERT_TRUE(unfit);
    EXPECT_EQ(unfit->rfind("The backup program was started on the data set in " +
                               handed.string() + ", which ",
                           0),
              0u)
        << *unfit;
  }
}

TEST_F(BackupJobTest, FourBackupsKeepTheLastThreeAndACopyOnTheTarget) {
  addTransactionLines(3);
  BackupMaker maker(settings(), &port);
  for (const char* run : {"1", "2", "3", "4"}) {
    mark(run);
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done) << "run " << run;
  }
  const std::map<std::string, std::string> expected = {{"Ptl01.Zip", "[Run]\nNo=4\n"},
                                                       {"Ptl02.Zip", "[Run]\nNo=3\n"},
                                                       {"Ptl03.Zip", "[Run]\nNo=2\n"}};
  std::map<std::string, std::string> found;
  for (const auto& [name, bytes] : generations())
    found[name] = member(data() / name, "PTLAPP.INI");
  EXPECT_EQ(found, expected) << "no .Old file may stay behind";
  EXPECT_EQ(member(target() / "Ptl.Zip", "PTLAPP.INI"), "[Run]\nNo=4\n");
  EXPECT_FALSE(fs::exists(dir.path() / "hacked"));
  EXPECT_FALSE(fs::exists(target().parent_path() / "Ptl.Zip"));

  // The archived store is a whole, openable store holding the marks written before that run.
  const fs::path unpacked = dir.path() / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(runAndWait("unzip", {"-qq", (data() / "Ptl02.Zip").string(), "-d", unpacked.string()})
                .exitCode,
            0);
  auto db = Database::open(unpacked.string());
  Table w01(db, FLW01::desc(), FLW01::desc().diskName);
  EXPECT_EQ(w01.count(), 3);
  EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});
  EXPECT_EQ(port.shown.back().text, "Data backup was successful");
}

TEST_F(BackupJobTest, AFailureAtAnyStepLeavesEveryGenerationAndTheDriveCopyAsTheyWere) {
  struct Case {
    const char* name;
    int earlierBackups;
    // The step: the first command whose arguments hold `marker` (packing, testing the new
    // generation, testing the copy on the drive).
    std::string marker;
    Fault fault;
    BackupOutcome outcome; // unless killed
    const char* message;
    const char* why = ""; // what the message says of the failure
  };
  const Case cases[] = {
      {"packing fails on the first backup", 0, "-X", Fault::Fails, BackupOutcome::LocalFailed,
       "Error in ZIP file on harddisk ", "the zip program could not pack it (exit code 9)"},
      {"packing fails", 3, "-X", Fault::Fails, BackupOutcome::LocalFailed,
       "Error in ZIP file on harddisk ", "the zip program could not pack it (exit code 9)"},
      {"the copy beside the generations is cut by a file-size limit", 3, "-X",
       Fault::SizeLimitAfter, BackupOutcome::LocalFailed, "Error in ZIP file on harddisk ",
       ": File too large"},
      {"the new generation tests bad", 2, "Ptl01.Zip", Fault::Fails, BackupOutcome::LocalFailed,
       "Error in ZIP file on harddisk ",
       ": the copy does not pass the zip program's test (exit code 9)"},
      {"the copy on the drive is cut by a file-size limit", 3, "Ptl01.Zip", Fault::SizeLimitAfter,
       BackupOutcome::TargetFailed, "Error with ZIP file on disk ", ": File too large"},
      {"the copy on the drive tests bad", 3, "Ptl.Zip", Fault::Fails, BackupOutcome::TargetFailed,
       "Error with ZIP file on disk ",
       ": the copy does not pass the zip program's test (exit code 9)"},
      {"killed while packing", 3, "-X", Fault::Killed, BackupOutcome::Done, ""},
      {"killed while the new generation is tested", 3, "Ptl01.Zip", Fault::Killed,
       BackupOutcome::Done, ""},
      {"killed while the copy on the drive is tested", 3, "Ptl.Zip", Fault::Killed,
       BackupOutcome::Done, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& folder : {data(), target()})
      for (const auto& [name, bytes] : filesIn(folder))
        fs::remove(folder / name);
    fs::remove(data() / kStoreFileName);
    ASSERT_TRUE(Database::open(data().string()));
    addTransactionLines(2);
    BackupMaker good(settings(), nullptr);
    for (int i = 0; i < c.earlierBackups; ++i) {
      mark(std::to_string(i));
      ASSERT_EQ(good.make(target().string()), BackupOutcome::Done);
    }
    const auto generationsBefore = filesIn(data());
    const auto driveBefore = filesIn(target());
    const auto lastBefore = lastTransactions();
    addTransactionLines(5);

    port.shown.clear();
    const BackupRunner failing = [&](const auto& command, const auto& cwd) {
      if (!holds(command, c.marker))
        return runBackupCommand(command, cwd);
      if (c.fault == Fault::Killed)
        ::kill(::getpid(), SIGKILL);
      if (c.fault == Fault::Fails)
        return 9;
      const int code = runBackupCommand(command, cwd);
      limitFileSize(100);
      return code;
    };
    if (c.fault == Fault::Killed) {
      // The backup runs in a process of its own, which is killed at the step.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        BackupMaker(settings(), nullptr, failing).make(target().string());
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
      // What it left are hidden temporary files: the next backup takes them away.
      EXPECT_EQ(filesIn(data(), false), generationsBefore);
      EXPECT_EQ(filesIn(target(), false), driveBefore);
    } else {
      const BackupOutcome outcome = BackupMaker(settings(), &port, failing).make(target().string());
      limitFileSize(RLIM_INFINITY);
      EXPECT_EQ(outcome, c.outcome);
      // Byte for byte, and nothing besides: no temporary file stays behind.
      EXPECT_EQ(filesIn(data()), generationsBefore);
      EXPECT_EQ(filesIn(target()), driveBefore);
      ASSERT_FALSE(port.shown.empty());
      EXPECT_EQ(port.shown.back().text.rfind(c.message, 0), 0u) << port.shown.back().text;
      EXPECT_NE(port.shown.back().text.find(c.why), std::string::npos) << port.shown.back().text;
    }
    EXPECT_EQ(lastTransactions(), lastBefore) << "only a good backup records the line count";

    // The next backup goes through and moves the generations along.
    mark("after");
    ASSERT_EQ(good.make(target().string()), BackupOutcome::Done);
    EXPECT_EQ(filesIn(data()).size(), static_cast<std::size_t>(std::min(c.earlierBackups + 1, 3)))
        << "no leftovers";
    EXPECT_EQ(filesIn(target()).size(), 1u) << "no leftovers";
    if (c.earlierBackups > 0) {
      EXPECT_EQ(readFile(data() / "Ptl02.Zip"), generationsBefore.at("Ptl01.Zip").bytes);
    }
    EXPECT_EQ(member(target() / "Ptl.Zip", "PTLAPP.INI"), "[Run]\nNo=after\n");
  }
}

TEST_F(BackupJobTest, ABackupCutOffBetweenItsRenamesIsPutRightByTheNext) {
  // Archives of four runs, as backups made them.
  std::map<std::string, std::string> archive;
  BackupMaker maker(settings(), nullptr);
  for (const char* run : {"0", "1", "2", "3"}) {
    mark(run);
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
    archive[run] = readFile(data() / "Ptl01.Zip");
  }
  // A backup of run 3 over the generations of runs 2, 1 and 0, cut off after each rename.
  struct Case {
    const char* name;
    std::map<std::string, std::string> left; // file name: run of its archive
    std::set<std::string> listed;            // the runs the restore list offers before that
    std::vector<std::string> after;          // the runs of 01 to 03 after the next backup
  };
  const Case cases[] = {
      {"after 03 stepped aside",
       {{"Ptl01.Zip", "2"}, {"Ptl02.Zip", "1"}, {"Ptl03.Old", "0"}},
       {"0", "1", "2"},
       {"4", "2", "1"}},
      {"after 02 became 03",
       {{"Ptl01.Zip", "2"}, {"Ptl03.Zip", "1"}, {"Ptl03.Old", "0"}},
       {"0", "1", "2"},
       {"4", "2", "1"}},
      {"after 01 became 02",
       {{"Ptl02.Zip", "2"}, {"Ptl03.Zip", "1"}, {"Ptl03.Old", "0"}},
       {"0", "1", "2"},
       {"4", "2", "1"}},
      {"after the new archive became 01",
       {{"Ptl01.Zip", "3"}, {"Ptl02.Zip", "2"}, {"Ptl03.Zip", "1"}, {"Ptl03.Old", "0"}},
       {"1", "2", "3"},
       {"4", "3", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, bytes] : filesIn(data()))
      fs::remove(data() / name);
    for (const auto& [name, run] : c.left)
      writeFile(data() / name, archive.at(run));
    // The restore list, opened before any backup, offers every generation.
    settleCutOffBackup(settings());
    std::set<std::string> listed;
    for (const RegisterRow& row : listArchives(data().string()))
      if (row.name != kExtDriveRow)
        listed.insert(member(data() / row.name, "PTLAPP.INI"));
    std::set<std::string> offered;
    for (const std::string& run : c.listed)
      offered.insert("[Run]\nNo=" + run + "\n");
    EXPECT_EQ(listed, offered);
    mark("4");
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
    std::vector<std::string> runs;
    for (const auto& [name, bytes] : filesIn(data()))
      runs.push_back(member(data() / name, "PTLAPP.INI"));
    std::vector<std::string> expected;
    for (const std::string& run : c.after)
      expected.push_back("[Run]\nNo=" + run + "\n");
    EXPECT_EQ(runs, expected) << "01 to 03, and no other file";
  }
}

// A backup cut off (killed, or the computer switched off) leaves its copy of the store in the
// temporary folder. The next backup takes away every such leftover, but never the folder of a
// backup still at work (of another data set, say); a restore likewise takes away the unpacking
// folder of a restore cut off.
TEST_F(BackupJobTest, WhatABackupCutOffLeftInTheTemporaryFolderGoesAtTheNext) {
  const fs::path temporary = dir.path() / "tmp";
  TemporaryFolder forTheTest(temporary);
  mark("1");
  addTransactionLines(2);

  // A backup of another data set at work: it waits at its packing until told to go on (at the
  // latest when the test ends).
  const fs::path other = dir.path() / "other set";
  fs::create_directories(other);
  ASSERT_TRUE(Database::open(other.string()));
  struct OtherBackup {
    int ready[2] = {-1, -1}, go[2] = {-1, -1};
    pid_t pid = -1;
    // Lets it go on; its exit status, -1 when it did not end by itself.
    int finish() {
      if (pid <= 0)
        return -1;
      (void)!::write(go[1], "g", 1);
      int status = 0;
      const bool ended = ::waitpid(pid, &status, 0) == pid;
      pid = -1;
      return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~OtherBackup() {
      finish();
      for (int fd : {ready[0], ready[1], go[0], go[1]})
        if (fd >= 0)
          ::close(fd);
    }
  } working;
  ASSERT_EQ(::pipe(working.ready), 0);
  ASSERT_EQ(::pipe(working.go), 0);
  working.pid = ::fork();
  ASSERT_GE(working.pid, 0);
  if (working.pid == 0) {
    BackupSettings s = settings();
    s.dataDir = other.string();
    const BackupRunner waiting = [&](const auto& command, const auto& cwd) {
      if (holds(command, "-X")) {
        char b = 'r';
        (void)!::write(working.ready[1], &b, 1);
        (void)!::read(working.go[0], &b, 1);
      }
      return runBackupCommand(command, cwd);
    };
    const fs::path otherDrive = dir.path() / "other drive";
    fs::create_directories(otherDrive);
    const BackupOutcome outcome = BackupMaker(s, nullptr, waiting).make(otherDrive.string());
    ::_exit(outcome == BackupOutcome::Done ? 0 : 1);
  }
  char b = 0;
  ASSERT_EQ(::read(working.ready[0], &b, 1), 1);
  const std::set<std::string> atWork = stagingFolders(temporary);
  ASSERT_EQ(atWork.size(), 1u);
  const std::string otherFolder = *atWork.begin();

  // Backups killed while the archive is packed, one after the other: each takes away what the
  // one before left, and leaves its own; none touches the other backup's.
  const BackupRunner killing = [](const auto& command, const auto& cwd) {
    if (holds(command, "-X"))
      ::kill(::getpid(), SIGKILL);
    return runBackupCommand(command, cwd);
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BackupMaker(settings(), nullptr, killing).make(target().string());
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<std::string> left = stagingFolders(temporary);
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(left.count(otherFolder), 1u);
    left.erase(otherFolder);
    EXPECT_TRUE(fs::exists(temporary / *left.begin() / "files" / kStoreFileName));
  }

  // Beside them: a leftover of an older version of the program, which names no process; one
  // named after a process that still runs (this one), as a backup's is for the moment before it
  // takes its lock; and what is not a backup's.
  fs::create_directories(temporary / "ptl-backup-Ab12Cd" / "files");
  writeFile(temporary / "ptl-backup-Ab12Cd" / "files" / kStoreFileName, "a copy of a store");
  const std::string running = "ptl-backup-" + std::to_string(::getpid()) + "-Ij56Kl";
  fs::create_directories(temporary / running);
  fs::create_directories(temporary / "ptl-other");
  writeFile(temporary / "ptl-backup-notes", "not a folder");

  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  EXPECT_EQ(stagingFolders(temporary),
            (std::set<std::string>{otherFolder, running, "ptl-backup-notes"}));
  EXPECT_TRUE(fs::exists(temporary / otherFolder / "files" / kStoreFileName))
      << "the other backup's copy is untouched";
  EXPECT_TRUE(fs::exists(temporary / "ptl-other"));

  // The other backup goes on undisturbed, and takes its own folder away.
  EXPECT_EQ(working.finish(), 0);
  EXPECT_EQ(stagingFolders(temporary), (std::set<std::string>{running, "ptl-backup-notes"}));

  // A restore cut off left its unpacking folder beside the store: the next restore takes it away.
  const fs::path unpacking = data() / ".ptl-restore-Mn78Op";
  fs::create_directories(unpacking / "files");
  writeFile(unpacking / "archive.zip", "a copy of an archive");
  port.answer = ButtonYes;
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(listArchives(data().string()).front(), ""),
            RestoreOutcome::Done);
  EXPECT_FALSE(fs::exists(unpacking));
}

TEST_F(BackupJobTest, ALinePostedWhileTheBackupRunsIsNeitherArchivedNorCounted) {
  addTransactionLines(3);
  // Another clerk posts two lines through a connection of their own while the archive is made.
  bool posted = false;
  BackupMaker maker(settings(), &port, [&](const auto& command, const auto& cwd) {
    if (holds(command, "-X") && !posted) {
      posted = true;
      addTransactionLines(2);
    }
    return runBackupCommand(command, cwd);
  });
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});

  const fs::path unpacked = dir.path() / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(runAndWait("unzip", {"-qq", (data() / "Ptl01.Zip").string(), "-d", unpacked.string()})
                .exitCode,
            0);
  for (const auto& [folder, lines] : {std::pair{unpacked, 3}, std::pair{data(), 5}}) {
    auto db = Database::open(folder.string());
    Table t10(db, FLT10::desc(), FLT10::desc().diskName);
    EXPECT_EQ(t10.count(), lines) << folder;
  }
}

TEST_F(BackupJobTest, ASecondBackupOfTheSameSetIsRefusedWhileTheFirstRuns) {
  mark("1");
  ScriptedUserPort secondPort;
  std::optional<BackupOutcome> second;
  BackupMaker first(settings(), &port, [&](const auto& command, const auto& cwd) {
    if (!second)
      second = BackupMaker(settings(), &secondPort).make(target().string());
    return runBackupCommand(command, cwd);
  });
  EXPECT_EQ(first.make(target().string()), BackupOutcome::Done);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, BackupOutcome::InUse);
  ASSERT_EQ(secondPort.shown.size(), 1u);
  EXPECT_EQ(secondPort.shown[0].text,
            "A backup of this data set is already running.|Back up again when it has ended.");
  EXPECT_EQ(filesIn(data()).size(), 1u);
}

TEST_F(BackupJobTest, LineCountGoesIntoTheFirstScaleRecord) {
  struct Case {
    const char* name;
    int scaleRecords;
    std::vector<LONG> expected;
  };
  const Case cases[] = {
      {"empty file gets a record", 0, {7}},
      {"first record in file order is updated, the rest kept", 2, {7, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data() / kStoreFileName);
    addTransactionLines(7);
    {
      auto db = Database::open(data().string());
      Table t(db, FLW90::desc(), FLW90::desc().diskName);
      ASSERT_TRUE(t.create());
      for (int i = 0; i < c.scaleRecords; ++i) {
        FLW90 r;
        r.clear();
        r.ProgNumber = static_cast<USHORT>(i + 1);
        r.LastTransaction = 99;
        ASSERT_TRUE(t.insert(&r));
      }
    }
    BackupMaker maker(settings(), &port);
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
    EXPECT_EQ(lastTransactions(), c.expected);
    // The record added to an empty file holds the count alone, as no program: the built-in
    // programs are still seeded into it.
    auto db = Database::open(data().string());
    Table t(db, FLW90::desc(), FLW90::desc().diskName);
    Cursor first(t, -1);
    FLW90 r;
    ASSERT_TRUE(first.next(&r));
    EXPECT_EQ(r.ProgNumber, c.scaleRecords == 0 ? 0 : 1);
  }
}

TEST_F(BackupJobTest, TheBackupRecordTravelsWithItsArchiveAndAFailedBackupLeavesNone) {
  checkTheBackupRecordTravelsWithItsArchive();
}

TEST_F(BackupJobTest, NoTargetWritesNothing) {
  BackupMaker maker(settings(), &port);
  EXPECT_EQ(maker.make(""), BackupOutcome::NoTarget);
  EXPECT_TRUE(generations().empty());
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(lastTransactions().empty());
}

// A pipe or a folder where the copy on the drive goes is never looked inside nor waited on: a
// pipe is replaced by the new copy, a folder is told as a failure and left as it was.
TEST_F(BackupJobTest, APipeOrFolderInTheCopysPlaceIsNeverWaitedOn) {
  const fs::path copy = target() / "Ptl.Zip";
  const struct Case {
    const char* what;
    std::function<void()> make;
    BackupOutcome outcome;
    fs::file_type after;
  } cases[] = {
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0); }, BackupOutcome::Done,
       fs::file_type::regular},
      {"a folder", [&] { fs::create_directories(copy); }, BackupOutcome::TargetFailed,
       fs::file_type::directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(copy);
    c.make();
    EXPECT_EQ(BackupMaker(settings(), &port).make(target().string()), c.outcome);
    EXPECT_EQ(fs::symlink_status(copy).type(), c.after);
  }
  fs::remove_all(copy);
}

TEST_F(BackupJobTest, ListingShowsEveryZipThenTheOutsideRow) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {{}, {"Ext drive"}},
      {{"Ptl02.Zip", "Ptl01.Zip", "other.zip", "notes.txt"},
       {"Ptl01.Zip", "Ptl02.Zip", "other.zip", "Ext drive"}},
  };
  for (const Case& c : cases) {
    const fs::path folder = dir.path() / ("list" + std::to_string(c.files.size()));
    fs::create_directories(folder);
    for (const auto& f : c.files)
      writeFile(folder / f, "12345");
    std::vector<RegisterRow> rows = listArchives(folder.string());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      names.push_back(rows[i].name);
      EXPECT_EQ(rows[i].number, static_cast<int>(i + 1));
      const bool ext = rows[i].name == kExtDriveRow;
      EXPECT_EQ(rows[i].date == 0, ext);
      EXPECT_EQ(rows[i].size, ext ? 0 : 5);
    }
    EXPECT_EQ(names, c.rows);

    // The register holds the listing of the last opening only, and the same listing is not
    // written again.
    ASSERT_TRUE(rebuildRegister(data().string(), rows));
    const std::string written = readFile(data() / kStoreFileName);
    ASSERT_TRUE(rebuildRegister(data().string(), rows));
    EXPECT_EQ(readFile(data() / kStoreFileName), written);
    auto db = Database::open(data().string());
    Table reg(db, OVSY01::desc(), OVSY01::desc().diskName);
    Cursor cur(reg, -1);
    cur.toStart();
    OVSY01 r;
    std::vector<std::string> stored;
    while (cur.next(&r))
      stored.push_back(std::string(r.BACKUPNAME));
    EXPECT_EQ(stored, c.rows);
  }
}

TEST_F(BackupJobTest, RestorePutsBackTheArchivedStoreAndSettingsOfTheRowChosen) {
  // Ptl02.Zip holds run "kept"; Ptl01.Zip and the copy on the drive hold run "drive".
  BackupMaker maker(settings(), nullptr);
  for (const char* run : {"kept", "drive"}) {
    mark(run);
    ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  }
  const std::vector<RegisterRow> rows = listArchives(data().string());
  ASSERT_EQ(rows.size(), 3u);
  const RegisterRow kept = rows[1];
  ASSERT_EQ(kept.name, "Ptl02.Zip");
  const RegisterRow ext = rows.back();
  fs::create_directories(dir.path() / "broken-folder");
  writeFile(dir.path() / "broken-folder" / "Ptl.Zip", "not an archive");

  struct Case {
    const char* name;
    RegisterRow row;
    std::string target;
    RestoreOutcome outcome;
    const char* run; // whose store and settings the data set then holds
    int marks;       // the FLW01 records of that run's store
  };
  const Case cases[] = {
      {"generation in the data folder", kept, "", RestoreOutcome::Done, "kept", 1},
      // A drive chosen on the outside row stays chosen when the user highlights a generation:
      // the restore is still of the highlighted generation, not of the drive's copy.
      {"a generation while a drive is chosen", kept, target().string(), RestoreOutcome::Done,
       "kept", 1},
      {"the outside row with a drive", ext, target().string(), RestoreOutcome::Done, "drive", 2},
      {"outside row without a target", ext, "", RestoreOutcome::NoTarget, "later", 0},
      {"broken archive on the drive", ext, dir.path().string() + "/broken-folder",
       RestoreOutcome::Refused, "later", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark("later");
    port.shown.clear();
    BackupRestorer restorer(settings(), &port);
    EXPECT_EQ(restorer.restore(c.row, c.target), c.outcome);

    auto db = Database::open(data().string());
    Table w01(db, FLW01::desc(), FLW01::desc().diskName);
    EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=" + std::string(c.run) + "\n");
    if (c.outcome == RestoreOutcome::Done) {
      EXPECT_EQ(w01.count(), c.marks);
      EXPECT_EQ(port.shown.back().text, "Restore was successful");
    } else {
      EXPECT_GE(w01.count(), 2) << "a failed restore loses nothing";
    }
    // The drive is asked for only when its copy is read; the confirmation names the archive.
    const bool fromDrive = c.row.name == kExtDriveRow && !c.target.empty();
    bool askedForDrive = false;
    for (const auto& shown : port.shown) {
      askedForDrive |= shown.text.rfind("If not internal drive", 0) == 0;
      if (shown.icon == Icon::Question) {
        const fs::path archive = fromDrive ? fs::path(c.target) / "Ptl.Zip" : data() / c.row.name;
        EXPECT_EQ(shown.text.rfind("Restore the backup " + archive.string() + " of ", 0), 0u)
            << shown.text;
      }
    }
    EXPECT_EQ(askedForDrive, fromDrive);
    // No unpacking folder or set-aside store is left behind.
    for (const auto& e : fs::directory_iterator(data()))
      EXPECT_EQ(e.path().filename().string().find(".ptl-restore"), std::string::npos);
    EXPECT_FALSE(fs::exists(data() / "pastrel.db.before-restore"));
  }
}

// A data set that lost its store gets no new, empty one from the backup program: neither the
// restore list nor a backup makes one. Restoring one of its backups puts its store back.
TEST_F(BackupJobTest, ASetThatLostItsStoreGetsNoneMadeAndIsRestoredFromItsBackup) {
  BackupMaker maker(settings(), &port);
  mark("kept");
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  const auto before = generations();
  for (const char* suffix : {"", "-wal", "-shm"})
    fs::remove(data() / (std::string(kStoreFileName) + suffix));

  const std::vector<RegisterRow> rows = listArchives(data().string());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rebuildRegister(data().string(), rows));
  EXPECT_FALSE(fs::exists(data() / kStoreFileName)) << "the restore list makes no store";
  port.shown.clear();
  EXPECT_EQ(maker.make(target().string()), BackupOutcome::LocalFailed);
  EXPECT_FALSE(fs::exists(data() / kStoreFileName)) << "a backup makes no store";
  EXPECT_EQ(generations(), before) << "the backups are kept as they were";

  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(rows[0], ""), RestoreOutcome::Done);
  auto db = Database::open(data().string(), nullptr, {}, MissingStore::Refuse);
  ASSERT_TRUE(db) << "the store is back";
  Table w01(db, FLW01::desc(), FLW01::desc().diskName);
  EXPECT_EQ(w01.count(), 1);
}

TEST_F(BackupJobTest, AnArchiveHoldingWhatABackupNeverWritesIsRefusedWhole) {
  mark("live");
  const std::string store = storeMadeBy([](const auto& db) {
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    ASSERT_TRUE(t.create());
  });
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(outside);
  const ZipMember settings{"Orvan.ini", "[SPECS]\nUser=archived\n"};
  struct Case {
    const char* what;
    std::vector<ZipMember> members;
    const char* why;
  };
  const Case cases[] = {
      {"the store as a link",
       {{kStoreFileName, (outside / "x.db").string(), 0120777}, settings},
       "it holds the link \"pastrel.db\""},
      {"a settings file as a link",
       {{kStoreFileName, store}, {"Orvan.ini", (outside / "Orvan.ini").string(), 0120777}},
       "it holds the link \"Orvan.ini\""},
      {"a path out of the folder",
       {{kStoreFileName, store}, {"../Orvan.ini", "[X]\n"}},
       "it holds \"../Orvan.ini\", which a backup never writes"},
      {"an absolute path",
       {{kStoreFileName, store}, {(outside / "Orvan.ini").string(), "[X]\n"}},
       "which a backup never writes"},
      {"a folder",
       {{kStoreFileName, store}, {"sub/", "", 040755}},
       "it holds \"sub/\", which a backup never writes"},
      {"another kind of file",
       {{kStoreFileName, store}, {"notes.txt", "x"}},
       "it holds \"notes.txt\", which a backup never writes"},
      {"a name twice",
       {{kStoreFileName, store}, settings, settings},
       "it holds \"Orvan.ini\" twice"},
      {"no store", {settings}, "it holds no store (pastrel.db)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = dataSetBytes();
    EXPECT_EQ(restoreFrom(c.members), RestoreOutcome::Refused);
    ASSERT_FALSE(port.shown.empty());
    const std::string& told = port.shown.back().text;
    EXPECT_EQ(
        told.rfind("The archive " + (data() / "Ptl09.Zip").string() + " cannot be restored: ", 0),
        0u)
        << told;
    EXPECT_NE(told.find(c.why), std::string::npos) << told;
    EXPECT_EQ(dataSetBytes(), before) << "nothing of the data set is replaced";
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written outside the data set";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data() / kStoreFileName)));
    EXPECT_FALSE(fs::exists(data() / "Orvan.ini"));
  }
}

// An archive that does not pass the zip program's test is refused with its reason, in English
// and Afrikaans (the backup program does not know the user's language), before anything is asked
// or changed: garbage, a backup cut off on its way, one damaged since, or one whose own checksums
// lie about what it holds.
// An archive that is a store's file under another name (a symbolic link, or a hard link to the
// store this program holds open) is refused before anything opens it, in the user's language; so
// is a pipe or a folder of an archive's name, which the zip program would wait on or fail.
TEST_F(BackupJobTest, AnArchiveThatIsAStoresFileOrNoFileIsRefusedUnopened) {
  mark("live");
  auto held = Database::open(data().string());
  ASSERT_TRUE(held);
  const std::string archive = (data() / "Ptl09.Zip").string();
  BackupSettings afrikaans = settings();
  afrikaans.language = 2;
  afrikaans.words = shippedAfrikaans();
  enum class Made { SymbolicLink, HardLink, Pipe, Folder };
  struct Case {
    const char* what;
    Made made;
    const BackupSettings* settings;
    std::string told;
  };
  const std::string noFile = "The archive " + archive +
                             " cannot be restored: it is not a file: it is a folder, a pipe or a "
                             "device.|Nothing has been changed.";
  const Case cases[] = {
      {"a symbolic link", Made::SymbolicLink, nullptr,
       "The archive " + archive +
           " cannot be restored: it belongs to a store of records that the programs keep "
           "open.|Nothing has been changed."},
      {"a hard link", Made::HardLink, nullptr, ""},
      {"a symbolic link, in Afrikaans", Made::SymbolicLink, &afrikaans,
       "Die argief " + archive +
           " kan nie herstel word nie: dit behoort aan 'n stoor van rekords wat die programme oop "
           "hou.|Niks is verander nie."},
      {"a pipe", Made::Pipe, nullptr, noFile},
      {"a folder", Made::Folder, nullptr, noFile},
      {"a pipe, in Afrikaans", Made::Pipe, &afrikaans,
       "Die argief " + archive +
           " kan nie herstel word nie: dit is nie 'n lêer nie: dit is 'n vouer, 'n pyp of 'n "
           "toestel.|Niks is verander nie."},
  };
  const BackupSettings english = settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(archive);
    switch (c.made) {
    case Made::SymbolicLink:
      fs::create_symlink(data() / kStoreFileName, archive);
      break;
    case Made::HardLink:
      fs::create_hard_link(data() / kStoreFileName, archive);
      break;
    case Made::Pipe:
      ASSERT_EQ(::mkfifo(archive.c_str(), 0600), 0);
      break;
    case Made::Folder:
      fs::create_directories(archive);
      break;
    }
    const std::string before = dataSetBytes();
    RegisterRow row;
    row.name = "Ptl09.Zip";
    port.answer = ButtonYes;
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(c.settings ? *c.settings : english, &port).restore(row, ""),
              RestoreOutcome::Refused);
    ASSERT_EQ(port.shown.size(), 1u) << "nothing is asked";
    EXPECT_EQ(port.shown[0].text, c.told.empty() ? cases[0].told : c.told);
    EXPECT_EQ(dataSetBytes(), before);
  }
  fs::remove_all(archive);
}

TEST_F(BackupJobTest, AGarbageCutOrLyingArchiveIsRefusedWithItsReason) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  const std::string good = readFile(data() / "Ptl01.Zip");
  ASSERT_GT(good.size(), 300u);
  mark("live");
  std::mt19937 random(11);
  std::string noise(20000, '\0');
  for (char& b : noise)
    b = static_cast<char>(random());
  std::string changed = good;
  changed[good.size() / 3] = static_cast<char>(changed[good.size() / 3] ^ 0x5a);
  const fs::path lying = dir.path() / "lying.zip";
  writeZip(lying, {{kStoreFileName, storeMadeBy([](const auto& db) {
                      Table t(db, FLW01::desc(), FLW01::desc().diskName);
                      ASSERT_TRUE(t.create());
                    }),
                    0100644, true},
                   {"PTLAPP.INI", "[Run]\nNo=lying\n"}});

  const char* notZip = "it is not a zip archive";
  const char* damaged = "what it holds does not agree with its own sizes and checksums: it is "
                        "damaged";
  struct Case {
    const char* what;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"an empty file", "", "it is empty"},
      {"random bytes", noise, notZip},
      {"a text", "Backup of 3 May\n", notZip},
      {"a backup cut off halfway", good.substr(0, good.size() / 2),
       "it is cut short: its end is missing"},
      {"a backup cut off before its last bytes", good.substr(0, good.size() - 10),
       "it is cut short: its end is missing"},
      {"a backup with a byte changed since", changed, damaged},
      {"an archive whose checksum lies", readFile(lying), damaged},
  };
  const std::string archive = (data() / "Ptl09.Zip").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = dataSetBytes();
    writeFile(archive, c.bytes);
    RegisterRow row;
    row.name = "Ptl09.Zip";
    port.answer = ButtonYes;
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(settings(), &port).restore(row, ""), RestoreOutcome::Refused);
    ASSERT_EQ(port.shown.size(), 1u) << "nothing is asked";
    EXPECT_EQ(port.shown[0].text, "The archive " + archive + " cannot be restored: " + c.why +
                                      ".|Nothing has been changed.");
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(dataSetBytes(), before);
  }
}

TEST_F(BackupJobTest, AnUnsoundStoreIsRefusedAndTheLiveOneKept) {
  mark("live");
  std::mt19937 random(7);
  std::string noise(16384, '\0');
  for (char& b : noise)
    b = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string store;
    const char* finding;
  };
  const Case cases[] = {
      {"random bytes", noise, "is damaged: file is not a database"},
      {"an empty file", "", "is empty"},
      {"a store of a newer layout", storeMadeBy([](const auto& db) {
         Table t(db, FLW01::desc(), FLW01::desc().diskName);
         ASSERT_TRUE(t.create());
         ASSERT_TRUE(test::recordLayoutVersion(*db, "FLW01", 9));
       }),
       "FLW01: written by a newer version of the program (layout 9"},
      {"a store that lost a file", storeMadeBy([](const auto& db) {
         Table t(db, FLW01::desc(), FLW01::desc().diskName);
         ASSERT_TRUE(t.create());
         Table u(db, FLU01::desc(), FLU01::desc().diskName);
         ASSERT_TRUE(u.create());
         ASSERT_TRUE(test::dropTable(*db, "FLU01"));
       }),
       "Units (FLU01): the file is missing from the store"},
      {"a store of none of the data set's files", storeMadeBy([](const auto&) {}),
       "it holds none of the data set's files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = dataSetBytes();
    EXPECT_EQ(restoreFrom({{kStoreFileName, c.store}, {"PTLAPP.INI", "[Run]\nNo=archived\n"}}),
              RestoreOutcome::Refused);
    ASSERT_FALSE(port.shown.empty());
    const std::string& told = port.shown.back().text;
    EXPECT_NE(told.find("cannot be restored: "), std::string::npos) << told;
    EXPECT_NE(told.find(c.finding), std::string::npos) << told;
    EXPECT_EQ(dataSetBytes(), before);
    auto db = Database::open(data().string());
    Table w01(db, FLW01::desc(), FLW01::desc().diskName);
    EXPECT_EQ(w01.count(), 1) << "the live store is untouched";
  }
}

TEST_F(BackupJobTest, ASetInUseIsNotRestoredAndTheUserConfirmsFirst) {
  mark("kept");
  BackupMaker maker(settings(), nullptr);
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  mark("later");
  const std::string later = dataSetBytes();

  // The main program has the set open.
  {
    DataSetLock clerk = DataSetLock::shared(data().string());
    ASSERT_TRUE(clerk.held());
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::InUse);
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text.rfind("The data set is in use", 0), 0u);
    for (const auto& shown : port.shown)
      EXPECT_NE(shown.icon, Icon::Question) << "nothing is asked of a set in use";
    EXPECT_EQ(dataSetBytes(), later);
  }

  // Closed there: the user is asked, naming the archive and its date, and may say no.
  port.answer = ButtonNo;
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Cancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].icon, Icon::Question);
  EXPECT_EQ(port.shown[0].text,
            "Restore the backup " + (data() / newest.name).string() + " of " +
                formatDate("@d17", newest.date) + " " + formatTime("@t1", newest.time) +
                "?|It replaces the data set's files in " + data().string() + ".");
  EXPECT_EQ(dataSetBytes(), later);

  port.answer = ButtonYes;
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Done);
  EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=kept\n");

  // A set in use can still be backed up; the lock file beside its store is never packed.
  DataSetLock clerk = DataSetLock::shared(data().string());
  ASSERT_TRUE(clerk.held());
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  EXPECT_EQ(member(data() / "Ptl01.Zip", kDataSetLockFile), "<missing>");
  EXPECT_EQ(member(data() / "Ptl01.Zip", "PTLAPP.INI"), "[Run]\nNo=kept\n");
}

// A set whose store was moved away (with its log and index) has nothing to back up: the backup is
// refused in words naming the store, and every generation and the drive's copy stay as they were,
// none rotated or replaced by an empty store.
TEST_F(BackupJobTest, ABackupOfASetWithoutItsStoreIsRefusedKeepingEveryGeneration) {
  mark("first");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  mark("second");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  const fs::path archives[] = {data() / "Ptl01.Zip", data() / "Ptl02.Zip", target() / "Ptl.Zip"};
  std::vector<std::string> kept;
  for (const fs::path& archive : archives)
    kept.push_back(readFile(archive));
  const fs::path away = dir.path() / "away";
  fs::create_directories(away);
  for (const char* suffix : {"", "-wal", "-shm"})
    if (fs::exists(data() / (std::string(kStoreFileName) + suffix)))
      fs::rename(data() / (std::string(kStoreFileName) + suffix),
                 away / (std::string(kStoreFileName) + suffix));

  port.shown.clear();
  EXPECT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::LocalFailed);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text.rfind("The data set in " + data().string() +
                                         " has lost its store file " +
                                         (data() / kStoreFileName).string() + ": ",
                                     0),
            0u)
      << port.shown[0].text;
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(readFile(archives[i]), kept[i]) << archives[i];
  EXPECT_FALSE(fs::exists(data() / "Ptl03.Zip"));
  EXPECT_FALSE(fs::exists(data() / kStoreFileName)) << "no store made in its place";
}

// A marker that a restore killed before it named it is taken away by the next program to open
// the set; one that a restore running now is writing stays.
TEST_F(BackupJobTest, AMarkerARestoreNeverNamedGoesWhenTheSetIsOpened) {
  const fs::path left = data() / ".pastrel.restoring-Left01";
  const fs::path writing = data() / ".pastrel.restoring-Now002";
  writeFile(left, "S .ptl-restore-aaaaaa\n");
  writeFile(writing, "S .ptl-restore-bbbbbb\n");
  const int held = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_TRUE(Database::open(data().string()));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(writing));
  ::close(held);
}

// A restore replaces the set's files as one step that a crash cannot split: killed after any of
// its steps, the folder holds the whole old set or the whole new one once a program opens it.
// The backup program finds a restore cut off, puts the old set back and says so.
TEST_F(BackupJobTest, ARestoreKilledAtAnyStepLeavesTheWholeOldSetOrTheWholeNewOne) {
  writeFile(data() / kSettingsFile, "[SPECS]\nRun=kept\n");
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  auto later = [&] {
    writeFile(data() / kSettingsFile, "[SPECS]\nRun=later\n");
    mark("later");
  };
  later();
  // The set as a program that opens it finds it: the marks in its store and settings files.
  auto opened = [&] {
    auto db = Database::open(data().string(), nullptr, {}, MissingStore::Refuse);
    const std::string marks =
        db ? std::to_string(Table(db, FLW01::desc(), FLW01::desc().diskName).count()) : "none";
    return marks + "|" + readFile(data() / "PTLAPP.INI") + "|" +
           IniFile(settingsFileIn(data().string())).get("SPECS", "Run");
  };
  const std::string old = opened();
  const std::string restored = "1|[Run]\nNo=kept\n|kept";
  ASSERT_EQ(old, "2|[Run]\nNo=later\n|later");

  auto restoreKilledAfter = [&](int stop) { return restoreInAProgramKilledAfter(newest, stop); };
  int killed = 0, newSets = 0;
  for (int stop = 1;; ++stop) {
    SCOPED_TRACE("killed after step " + std::to_string(stop));
    const int status = restoreKilledAfter(stop);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "not killed: the restore went through";
      EXPECT_EQ(opened(), restored);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++killed;
    const std::string now = opened();
    EXPECT_TRUE(now == old || now == restored) << now;
    EXPECT_FALSE(fs::exists(data() / kReplaceMarker));
    if (now == restored) {
      ++newSets;
      later();
    }
  }
  // The marker, the store, two settings files and the store's log and index aside, three files
  // in, the marker gone.
  EXPECT_GE(killed, 8);
  EXPECT_EQ(newSets, 1) << "only a restore killed after its last step leaves the new set";

  // Killed when the store had stepped aside: the folder has no store. The backup program puts it
  // back, and says so, before it asks anything.
  later();
  ASSERT_EQ(opened(), old);
  ASSERT_TRUE(WIFSIGNALED(restoreKilledAfter(2)));
  ASSERT_FALSE(fs::exists(data() / kStoreFileName));
  port.answer = ButtonNo;
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Cancelled);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "A restore of this data set was cut off before it had finished.|"
                                "The data set's files as they were before it have been put back.");
  EXPECT_EQ(port.shown[1].icon, Icon::Question);
  EXPECT_EQ(opened(), old);
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_EQ(e.path().filename().string().find(".ptl-restore"), std::string::npos) << e.path();
}

// Another program that has the set open keeps a restore out, also when the set's lock file was
// replaced or removed under it: its store is open there.
// A restore's record in the set's folder that cannot be read safely (made a pipe) is told as just
// that, naming it, in place of a restore cut off: nothing is waited on, asked or changed.
TEST_F(BackupJobTest, ARestoresRecordThatCannotBeReadSafelyIsToldAsThatAndNothingChanges) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  mark("later");
  const std::string later = dataSetBytes();
  const fs::path marker = data() / kReplaceMarker;
  ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
  port.shown.clear();
  port.answer = ButtonYes;
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Failed);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text.rfind("The record of a restore of this data set, " +
                                             marker.string() + ", could not be read safely: ",
                                         0),
            0u)
      << port.shown.back().text;
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.icon, Icon::Question) << "nothing is asked";
  EXPECT_EQ(dataSetBytes(), later);
  EXPECT_EQ(fs::symlink_status(marker).type(), fs::file_type::fifo) << "left as it is";
  fs::remove(marker);
}

TEST_F(BackupJobTest, ASetInUseIsNotRestoredWhateverBecameOfItsLockFile) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  mark("later");
  const std::string later = dataSetBytes();
  const fs::path lock = data() / kDataSetLockFile;
  struct Case {
    const char* what;
    std::function<void()> toLockFile;
    // The main program lost the store's own locks first: a descriptor of the store and of its
    // index opened and closed again in it drops them all.
    bool locksDropped = false;
    // The set chosen there with every window closed: nothing of it holds the store open.
    bool windowOpen = true;
  };
  const Case cases[] = {
      {"replaced by a rename",
       [&] {
         writeFile(dir.path() / "report.pdf", "%PDF-1.4");
         fs::rename(dir.path() / "report.pdf", lock);
       }},
      {"removed", [&] { fs::remove(lock); }},
      {"renamed away, the store's own locks dropped",
       [&] { fs::rename(lock, dir.path() / "old.lock"); }, true},
      {"renamed away, the set chosen with no window open",
       [&] { fs::rename(lock, dir.path() / "old.lock"); }, false, false},
      {"removed, the set chosen with no window open", [&] { fs::remove(lock); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The main program: it holds the set's lock and has its store open.
    int ready[2], end[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(end), 0);
    const pid_t clerk = ::fork();
    ASSERT_GE(clerk, 0);
    if (clerk == 0) {
      ::close(ready[0]);
      ::close(end[1]);
      DataSetLock held = DataSetLock::shared(data().string());
      auto db = c.windowOpen ? Database::open(data().string()) : nullptr;
      const bool open =
          held.held() &&
          (!c.windowOpen || (db && Table(db, FLW01::desc(), FLW01::desc().diskName).count() == 2));
      if (c.locksDropped)
        for (const char* name : {kStoreFileName, "pastrel.db-shm"})
          ::close(::open((data() / name).c_str(), O_RDONLY | O_CLOEXEC));
      char byte = open ? '1' : '0';
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(end[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(end[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    c.toLockFile();
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::InUse);
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text.rfind("The data set is in use", 0), 0u)
        << port.shown.back().text;
    for (const auto& shown : port.shown)
      EXPECT_NE(shown.icon, Icon::Question) << "nothing is asked of a set in use";
    EXPECT_EQ(dataSetBytes(), later);
    ::close(end[1]);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(clerk, &status, 0), clerk);
  }
  // Closed there: the restore goes through.
  port.answer = ButtonYes;
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Done);
  EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=kept\n");
}

// An archive is looked at whole before anything is replaced: one whose settings a newer program
// wrote is refused in words, and the set keeps its own server settings whatever the archive's
// settings say, and nothing of the set the archive names.
TEST_F(BackupJobTest, TheArchivesSettingsNeitherComeFromANewerProgramNorMoveTheSet) {
  mark("live");
  const std::string store = storeMadeBy([](const auto& db) {
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    ASSERT_TRUE(t.create());
  });
  struct Case {
    const char* what;
    std::string settings; // the archive's Orvan.ini
    RestoreOutcome outcome;
    std::string told;
  };
  const Case cases[] = {
      {"a newer program's", "[SPECS]\nVersion=9.9z\n", RestoreOutcome::Refused,
       "The archive " + (data() / "Ptl09.Zip").string() +
           " cannot be restored: it was made by version 9.9z of the program, and this program is "
           "version " +
           FCVERSION() +
           ": restore it with version 9.9z or later.|Nothing has been "
           "changed."},
      {"this program's, naming a schema on a server",
       "[SPECS]\nVersion=" + FCVERSION() +
           "\n[SERVER]\nDatabase=pastrel\nSchema=victim\n"
           "[BACKUP]\nDataSet=/elsewhere\n",
       RestoreOutcome::Done, "Restore was successful"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = dataSetBytes();
    EXPECT_EQ(restoreFrom({{kStoreFileName, store},
                           {"PTLAPP.INI", "[Run]\nNo=archived\n"},
                           {kSettingsFile, c.settings}}),
              c.outcome);
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text, c.told);
    if (c.outcome != RestoreOutcome::Done) {
      EXPECT_EQ(dataSetBytes(), before);
      continue;
    }
    const IniFile settings(settingsFileIn(data().string()));
    EXPECT_EQ(settings.get("SPECS", "Version"), FCVERSION());
    EXPECT_TRUE(settings.keys(kServerSection).empty()) << "the set stays in its folder";
    EXPECT_FALSE(serverStoreOf(data().string()));
    EXPECT_TRUE(settings.keys("BACKUP").empty());
  }
}

// The backup of another data set, copied into this set's folder, is named as such in the
// question - its set and its date - and restored only on a yes; the set restored keeps its own
// name, user and program folder, and takes the other set's data and settings.
TEST_F(BackupJobTest, AnotherSetsBackupIsRestoredOnlyOnAYesToAQuestionNamingIt) {
  writeFile(data() / kSettingsFile, "[USER]\nName=North yard\nLastUsed=1\n[SPECS]\nPath=/prog/a\n"
                                    "Run=north\n");
  mark("north");
  const fs::path other = dir.path() / "south";
  fs::create_directories(other);
  writeFile(other / kSettingsFile, "[USER]\nName=South yard\nLastUsed=2\n[SPECS]\nPath=/prog/b\n"
                                   "Run=south\n");
  writeFile(other / "PTLAPP.INI", "[Run]\nNo=south\n");
  {
    auto db = Database::open(other.string());
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    ASSERT_TRUE(t.create());
    FLW01 r;
    r.clear();
    r.AnimalCode = "south";
    ASSERT_TRUE(t.insert(&r));
  }
  BackupSettings south = settings();
  south.dataDir = other.string();
  ASSERT_EQ(BackupMaker(south, nullptr).make(target().string()), BackupOutcome::Done);
  fs::copy_file(other / "Ptl01.Zip", data() / "Ptl05.Zip");
  const std::string archive = (data() / "Ptl05.Zip").string();
  const std::string before = dataSetBytes();

  port.answer = ButtonNo;
  EXPECT_EQ(restoreArchive("Ptl05.Zip"), RestoreOutcome::Cancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  const std::string& question = port.shown[0].text;
  EXPECT_EQ(question.rfind("The backup " + archive + " of ", 0), 0u) << question;
  EXPECT_NE(question.find(" holds another data set: " + fs::canonical(other).string() +
                          ".|Restore it all the same? It replaces the data set's files in " +
                          data().string() + " with that set's data."),
            std::string::npos)
      << question;
  EXPECT_EQ(dataSetBytes(), before);

  port.answer = ButtonYes;
  EXPECT_EQ(restoreArchive("Ptl05.Zip"), RestoreOutcome::Done);
  const IniFile restored(settingsFileIn(data().string()));
  EXPECT_EQ(restored.get("SPECS", "Run", ""), "south");
  EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=south\n");
  EXPECT_EQ(restored.get("USER", "Name", ""), "North yard");
  EXPECT_EQ(restored.get("USER", "LastUsed", ""), "1");
  EXPECT_EQ(restored.get("SPECS", "Path", ""), "/prog/a");
  EXPECT_TRUE(restored.keys(kBackupSection).empty());
}

// Two data sets backed up to one folder: the second asks before it replaces the first's copy
// there, naming the set it holds; its own copy it replaces without asking.
TEST_F(BackupJobTest, AnotherSetsCopyOnTheDriveIsReplacedOnlyWhenTheUserSaysSo) {
  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  const fs::path copy = target() / "Ptl.Zip";
  const std::string first = readFile(copy);
  const fs::path other = dir.path() / "other set";
  fs::create_directories(other);
  ASSERT_TRUE(Database::open(other.string()));
  BackupSettings elsewhere = settings();
  elsewhere.dataDir = other.string();
  BackupMaker second(elsewhere, &port);
  EXPECT_EQ(backup_shared::archivedDataSet(elsewhere, copy.string()),
            fs::canonical(data()).string());

  // Kept, the copy stays as it is, and the set's own generation is made all the same.
  port.answer = ButtonNo;
  port.shown.clear();
  EXPECT_EQ(second.make(target().string()), BackupOutcome::Kept);
  ASSERT_EQ(port.shown.size(), 3u);
  EXPECT_EQ(port.shown[1].icon, Icon::Question);
  EXPECT_EQ(port.shown[1].text,
            "The copy " + copy.string() + " holds the backup of another data set: " +
                fs::canonical(data()).string() + ".|Replace it with the backup of this data set (" +
                fs::canonical(other).string() + ")?");
  EXPECT_EQ(port.shown[2].text, "Data backup was successful.|The copy " + copy.string() +
                                    " holds the backup of another data set and has been kept: "
                                    "this backup was not copied there.");
  EXPECT_EQ(readFile(copy), first);
  EXPECT_EQ(backup_shared::archivedDataSet(elsewhere, (other / "Ptl01.Zip").string()),
            fs::canonical(other).string());

  port.answer = ButtonYes;
  EXPECT_EQ(second.make(target().string()), BackupOutcome::Done);
  EXPECT_EQ(backup_shared::archivedDataSet(elsewhere, copy.string()),
            fs::canonical(other).string());
  port.shown.clear();
  EXPECT_EQ(second.make(target().string()), BackupOutcome::Done);
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.icon, Icon::Question) << shown.text;
}

TEST_F(BackupJobTest, ADiskThatFillsUpLeavesTheGenerationsAndTheDriveCopyAsTheyWere) {
  SmallDisk dataDisk(data(), "2m");
  if (!dataDisk.why().empty())
    GTEST_SKIP() << dataDisk.why();
  SmallDisk driveDisk(target(), "1m");
  if (!driveDisk.why().empty())
    GTEST_SKIP() << driveDisk.why();
  ASSERT_TRUE(Database::open(data().string()));
  addTransactionLines(3);
  BackupMaker good(settings(), nullptr);
  for (const char* run : {"1", "2", "3"}) {
    mark(run);
    ASSERT_EQ(good.make(target().string()), BackupOutcome::Done);
  }

  struct Case {
    const char* name;
    bool drive;         // the drive fills up, else the data set's disk
    std::string marker; // at the first command holding it; empty: before the backup starts
    BackupOutcome outcome;
    const char* why; // what the message says besides, when it is the disk's own word
  };
  const Case cases[] = {
      {"the data set's disk is full when the backup starts", false, "", BackupOutcome::LocalFailed,
       "No space left on device"},
      {"the data set's disk fills up while the archive is packed", false, "-X",
       BackupOutcome::LocalFailed, "No space left on device"},
      {"the drive fills up while the new generation is tested", true, "Ptl01.Zip",
       BackupOutcome::TargetFailed, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark("full");
    const auto generationsBefore = filesIn(data());
    const auto driveBefore = filesIn(target());
    const fs::path filler = (c.drive ? target() : data()) / ".filler";
    if (c.marker.empty())
      fillUp(filler);
    port.shown.clear();
    BackupMaker filling(settings(), &port, [&](const auto& command, const auto& cwd) {
      const int code = runBackupCommand(command, cwd);
      if (!c.marker.empty() && holds(command, c.marker) && !fs::exists(filler))
        fillUp(filler);
      return code;
    });
    EXPECT_EQ(filling.make(target().string()), c.outcome);
    fs::remove(filler);
    EXPECT_EQ(filesIn(data()), generationsBefore);
    EXPECT_EQ(filesIn(target()), driveBefore);
    ASSERT_FALSE(port.shown.empty());
    if (c.why) {
      EXPECT_NE(port.shown.back().text.find(c.why), std::string::npos) << port.shown.back().text;
    }
  }
  // With room again the next backup goes through.
  mark("room");
  ASSERT_EQ(good.make(target().string()), BackupOutcome::Done);
  EXPECT_EQ(member(data() / "Ptl01.Zip", "PTLAPP.INI"), "[Run]\nNo=room\n");
  EXPECT_EQ(member(data() / "Ptl02.Zip", "PTLAPP.INI"), "[Run]\nNo=3\n");
  EXPECT_EQ(member(target() / "Ptl.Zip", "PTLAPP.INI"), "[Run]\nNo=room\n");
}

// The backup packs a copy of the store in the temporary folder: when that is full, or fills up
// while the archive is packed, the user is told so, naming the folder, and nothing else changes.
TEST_F(BackupJobTest, AFullTemporaryFolderIsToldWithItsReason) {
  const fs::path temporary = dir.path() / "tmp";
  fs::create_directories(temporary);
  SmallDisk tempDisk(temporary, "1m");
  if (!tempDisk.why().empty())
    GTEST_SKIP() << tempDisk.why();
  TemporaryFolder forTheTest(temporary);
  addTransactionLines(3);
  mark("1");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);

  struct Case {
    const char* name;
    std::string marker; // filled up at the first command holding it; empty: before the backup
  };
  const Case cases[] = {
      {"full when the backup starts, so the store cannot be copied there", ""},
      {"filling up while the archive is packed", "-X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark("full");
    const auto generationsBefore = filesIn(data());
    const auto driveBefore = filesIn(target());
    const auto lastBefore = lastTransactions();
    const fs::path filler = temporary / ".filler";
    if (c.marker.empty())
      fillUp(filler);
    port.shown.clear();
    BackupMaker filling(settings(), &port, [&](const auto& command, const auto& cwd) {
      if (!c.marker.empty() && holds(command, c.marker) && !fs::exists(filler))
        fillUp(filler);
      return runBackupCommand(command, cwd);
    });
    EXPECT_EQ(filling.make(target().string()), BackupOutcome::LocalFailed);
    fs::remove(filler);
    ASSERT_FALSE(port.shown.empty());
    const std::string& told = port.shown.back().text;
    EXPECT_EQ(told.rfind("Error in ZIP file on harddisk ", 0), 0u) << told;
    EXPECT_NE(told.find(temporary.string() + "/ptl-backup-"), std::string::npos) << told;
    EXPECT_NE(told.find(": No space left on device"), std::string::npos) << told;
    EXPECT_EQ(told.find("not an error"), std::string::npos) << told;
    EXPECT_EQ(filesIn(data()), generationsBefore);
    EXPECT_EQ(filesIn(target()), driveBefore);
    EXPECT_EQ(lastTransactions(), lastBefore);
    EXPECT_TRUE(stagingFolders(temporary).empty()) << "its copy of the store is taken away";
  }
  mark("room");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  EXPECT_EQ(member(data() / "Ptl01.Zip", "PTLAPP.INI"), "[Run]\nNo=room\n");
}

// The room a restore asks for: what its entries unpack to and the archive's copy, a server's dump
// counted once as any entry is, with a tenth and a megabyte more.
TEST(RestoreRoom, WhatTheEntriesUnpackToAndTheArchivesCopyWithAMargin) {
  constexpr std::int64_t kMB = 1024 * 1024;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* name;
    std::vector<ArchiveEntry> entries;
    std::int64_t more;
    std::int64_t needed;
  } cases[] = {
      {"a store and its settings",
       {{"-rw-r--r--", kStoreFileName, 10 * kMB}, {"-rw-r--r--", "Orvan.ini", 0}},
       0,
       11 * kMB + kMB},
      {"a server's dump", {{"-rw-r--r--", kServerDumpFile, 10 * kMB}}, 0, 11 * kMB + kMB},
      {"a server's dump and the archive's copy",
       {{"-rw-r--r--", kServerDumpFile, 10 * kMB}, {"-rw-r--r--", "Orvan.ini", 0}},
       5 * kMB,
       15 * kMB + 15 * kMB / 10 + kMB},
      {"entries too big to count",
       {{"-rw-r--r--", kServerDumpFile, kMost / 2 + 1}, {"-rw-r--r--", "Orvan.ini", kMost / 2 + 1}},
       0,
       kMost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(restoreRoomNeeded(c.entries, c.more), c.needed);
  }
}

TEST_F(BackupJobTest, ARestoreThatWouldFillTheDiskIsRefusedBeforeAnythingIsUnpacked) {
  // A small archive of a large store: 8,000,000 bytes of nothing pack to a few kilobytes.
  const fs::path packed = dir.path() / "packed";
  fs::create_directories(packed);
  writeFile(packed / kStoreFileName, std::string(8'000'000, '\0'));
  writeFile(packed / "PTLAPP.INI", "[Run]\nNo=archived\n");
  ASSERT_EQ(
      runAndWait("zip", {"-q", "-X", "big.zip", kStoreFileName, "PTLAPP.INI"}, packed.string())
          .exitCode,
      0);
  SmallDisk disk(data(), "4m");
  if (!disk.why().empty())
    GTEST_SKIP() << disk.why();
  ASSERT_TRUE(Database::open(data().string()));
  mark("live");
  fs::copy_file(packed / "big.zip", data() / "Ptl09.Zip");
  const std::string before = dataSetBytes();
  const auto freeBefore = fs::space(data()).available;

  RegisterRow row;
  row.name = "Ptl09.Zip";
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(row, ""), RestoreOutcome::Refused);
  // In Afrikaans, with its decimal comma.
  BackupSettings afrikaans = settings();
  afrikaans.language = 2;
  afrikaans.words = shippedAfrikaans();
  EXPECT_EQ(BackupRestorer(afrikaans, &port).restore(row, ""), RestoreOutcome::Refused);
  // Each refused from the archive's own directory before anything is asked, and before the
  // zip program's test reads what it unpacks to.
  ASSERT_EQ(port.shown.size(), 2u);
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.icon, Icon::Question) << shown.text;
  const std::string told = port.shown[0].text + "||" + port.shown[1].text;
  const std::string archive = (data() / "Ptl09.Zip").string();
  EXPECT_EQ(told.rfind("The archive " + archive + " cannot be restored: it needs ", 0), 0u) << told;
  EXPECT_EQ(port.shown[1].caption, "Herstel");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      told, m,
      std::regex(
          R"(it needs (\d+)\.(\d) MB to unpack, and the disk of the data set has (\d+)\.(\d) MB )"
          R"(free\.\|Nothing has been changed\.\|\|Die argief .+ kan nie herstel word nie: dit )"
          R"(het (\d+),(\d) MB nodig om uit te pak, en die skyf van die datastel het (\d+),(\d) )"
          R"(MB vry\.\|Niks is verander nie\.$)")))
      << told;
  const double needed = std::stod(m[1].str() + "." + m[2].str());
  const double free = std::stod(m[3].str() + "." + m[4].str());
  EXPECT_GE(needed, 8'000'000 / 1048576.0);
  EXPECT_LE(free, 4.0);
  EXPECT_EQ(m[5].str() + m[6].str() + m[7].str() + m[8].str(),
            m[1].str() + m[2].str() + m[3].str() + m[4].str());

  EXPECT_EQ(dataSetBytes(), before);
  EXPECT_EQ(fs::space(data()).available, freeBefore) << "nothing was unpacked, nor left behind";
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_EQ(e.path().filename().string().find(".ptl-restore"), std::string::npos);
}

// The archive with the size that `name` unpacks to given as `size`, in its list and in the
// member's own header: an archive made to mislead.
void understate(const fs::path& archive, const std::string& name, std::uint32_t size) {
  std::string bytes = readFile(archive);
  auto number = [&](std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
      v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  const std::string central("PK\x01\x02", 4);
  int found = 0;
  for (std::size_t at = bytes.find(central); at != std::string::npos;
       at = bytes.find(central, at + 4)) {
    if (bytes.compare(at + 46, number(at + 28, 2), name) != 0)
      continue;
    put(at + 24);
    put(number(at + 42, 4) + 22);
    ++found;
  }
  ASSERT_EQ(found, 1) << name;
  writeFile(archive, bytes);
}

// An archive whose list gives its members far smaller sizes than they unpack to passes the room
// check and the zip program's test: its unpacking stops at the sizes that were checked, before it
// can fill the disk, and it is refused with nothing changed and nothing left of it.
TEST_F(BackupJobTest, AnArchiveThatUnpacksToMoreThanItsListSaysIsStoppedAtTheSizesChecked) {
  const fs::path packed = dir.path() / "packed";
  fs::create_directories(packed);
  writeFile(packed / kStoreFileName, std::string(400'000, '\0'));
  writeFile(packed / "PTLAPP.INI", std::string(300'000, ';') + "\n[Run]\nNo=archived\n");
  ASSERT_EQ(
      runAndWait("zip", {"-q", "-X", "lying.zip", kStoreFileName, "PTLAPP.INI"}, packed.string())
          .exitCode,
      0);
  understate(packed / "lying.zip", kStoreFileName, 1000);
  understate(packed / "lying.zip", "PTLAPP.INI", 2000);
  mark("live");
  fs::copy_file(packed / "lying.zip", data() / "Ptl09.Zip");
  const std::string before = dataSetBytes();

  // The most each unpacking left in the restore's folder, by name.
  std::map<std::string, std::uintmax_t> written;
  BackupRestorer restorer(settings(), &port, [&](const auto& command, const auto& cwd) {
    const int code = runBackupCommand(command, cwd);
    const auto to = std::find(command.begin(), command.end(), "-d");
    if (holds(command, "-qq") && to != command.end() && to + 1 != command.end())
      for (const auto& e : fs::directory_iterator(*(to + 1)))
        written[e.path().filename().string()] =
            std::max(written[e.path().filename().string()], fs::file_size(e.path()));
    return code;
  });
  RegisterRow row;
  row.name = "Ptl09.Zip";
  port.answer = ButtonYes;
  port.shown.clear();
  EXPECT_EQ(restorer.restore(row, ""), RestoreOutcome::Refused);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text,
            "The archive " + (data() / "Ptl09.Zip").string() +
                " cannot be restored: it holds more in \"" + kStoreFileName +
                "\" than the 1000 bytes its own list gives: it is damaged, or made to "
                "mislead.|Nothing has been changed.");
  ASSERT_FALSE(written.empty()) << "unpacked";
  for (const auto& [name, size] : written)
    EXPECT_LE(size, name == kStoreFileName ? 1000u : 2000u) << name;
  EXPECT_EQ(dataSetBytes(), before);
  for (const auto& e : fs::directory_iterator(data()))
    EXPECT_EQ(e.path().filename().string().find(".ptl-restore"), std::string::npos);
}

// The set holds one settings file whatever the archive's spelling: an archive holding two
// spellings of it is refused, and one spelt otherwise than the set's own takes the place of the
// file the set reads.
TEST_F(BackupJobTest, TheSetHoldsOneSettingsFileWhateverTheArchivesSpelling) {
  mark("live");
  const std::string store = storeMadeBy([](const auto& db) {
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    ASSERT_TRUE(t.create());
  });
  auto iniFiles = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.path().extension() == ".ini" || e.path().extension() == ".INI")
        names.insert(e.path().filename().string());
    return names;
  };
  writeFile(data() / kSettingsFile, "[Run]\nNo=live\n");
  const std::string before = dataSetBytes() + readFile(data() / kSettingsFile);
  port.answer = ButtonYes;
  EXPECT_EQ(restoreFrom({{kStoreFileName, store},
                         {"Orvan.ini", "[Run]\nNo=one\n"},
                         {"ORVAN.INI", "[Run]\nNo=two\n"}}),
            RestoreOutcome::Refused);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_NE(port.shown.back().text.find(
                "it holds \"Orvan.ini\" and \"ORVAN.INI\", one settings file spelt two ways"),
            std::string::npos)
      << port.shown.back().text;
  EXPECT_EQ(dataSetBytes() + readFile(data() / kSettingsFile), before);

  // Spelt otherwise than the set's: it takes the place of the set's own.
  EXPECT_EQ(restoreFrom({{kStoreFileName, store}, {"ORVAN.INI", "[Run]\nNo=archived\n"}}),
            RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  EXPECT_EQ(iniFiles(), (std::set<std::string>{"Orvan.ini", "PTLAPP.INI"}));
  EXPECT_NE(readFile(data() / kSettingsFile).find("No=archived"), std::string::npos);

  // A set left holding two by an earlier version: the restore writes into the one it reads.
  writeFile(data() / "ORVAN.INI", "[Run]\nNo=stray\n");
  EXPECT_EQ(restoreFrom({{kStoreFileName, store}, {"Orvan.ini", "[Run]\nNo=again\n"}}),
            RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  EXPECT_NE(readFile(data() / kSettingsFile).find("No=again"), std::string::npos)
      << readFile(data() / kSettingsFile);
  EXPECT_EQ(readFile(data() / "ORVAN.INI"), "[Run]\nNo=stray\n");
}

// A long test or unpacking stopped by the user (the busy window's Cancel) ends the restore as not
// asked for: nothing is told, nothing changed, and nothing unpacked is left.
TEST_F(BackupJobTest, ARestoreWhoseTestOrUnpackingIsCancelledChangesNothing) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), nullptr).make(target().string()), BackupOutcome::Done);
  mark("live");
  const std::string before = dataSetBytes();
  for (const char* step : {"-tqq", "-qq"}) {
    SCOPED_TRACE(step);
    bool asked = false;
    BackupRestorer restorer(settings(), &port, [&](const auto& command, const auto& cwd) {
      if (holds(command, step))
        return kCommandCancelled;
      return runBackupCommand(command, cwd);
    });
    port.answer = ButtonYes;
    port.shown.clear();
    EXPECT_EQ(restorer.restore(listArchives(data().string()).front(), ""),
              RestoreOutcome::Cancelled);
    for (const auto& shown : port.shown) {
      asked |= shown.icon == Icon::Question;
      EXPECT_EQ(shown.icon, Icon::Question) << "nothing told but the question: " << shown.text;
    }
    EXPECT_EQ(asked, std::string(step) == "-qq") << "the test runs before the question";
    EXPECT_EQ(dataSetBytes(), before);
    for (const auto& e : fs::directory_iterator(data()))
      EXPECT_EQ(e.path().filename().string().find(".ptl-restore"), std::string::npos);
  }
}

} // namespace

// A data set whose folder lies on a network file system is neither backed up nor restored: the
// user is told why and what to do instead, and nothing is written anywhere.
TEST_F(BackupJobTest, ASetOnANetworkDriveIsNeitherBackedUpNorRestored) {
  mark("kept");
  BackupMaker good(settings(), nullptr);
  ASSERT_EQ(good.make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  mark("later");
  const std::string before = dataSetBytes();
  const auto generationsBefore = generations();

  BackupSettings onShare = settings();
  onShare.probeFolder = [](const std::string&) { return FolderPlace{true, "NFS"}; };
  int commands = 0;
  const BackupRunner counting = [&](const std::vector<std::string>&, const std::string&) {
    ++commands;
    return 0;
  };
  // Told in the user's language: the backup in English, the restore in Afrikaans.
  BackupSettings onShareAfrikaans = onShare;
  onShareAfrikaans.language = 2;
  onShareAfrikaans.words = shippedAfrikaans();
  port.shown.clear();
  EXPECT_EQ(BackupMaker(onShare, &port, counting).make(target().string()),
            BackupOutcome::LocalFailed);
  port.answer = ButtonYes;
  EXPECT_EQ(BackupRestorer(onShareAfrikaans, &port, counting).restore(newest, ""),
            RestoreOutcome::Refused);
  EXPECT_EQ(commands, 0) << "no zip program is started";
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_NE(port.shown[0].text.find("network drive (NFS)"), std::string::npos);
  EXPECT_NE(port.shown[0].text.find("server data set"), std::string::npos);
  EXPECT_EQ(port.shown[0].caption, "Backup");
  EXPECT_NE(port.shown[1].text.find("bedienerdatastel"), std::string::npos) << port.shown[1].text;
  EXPECT_EQ(port.shown[1].text.find("server data set"), std::string::npos) << port.shown[1].text;
  EXPECT_EQ(port.shown[1].caption, "Herstel");
  for (const auto& shown : port.shown)
    EXPECT_NE(shown.icon, Icon::Question) << "nothing is asked";
  EXPECT_EQ(dataSetBytes(), before);
  EXPECT_EQ(generations(), generationsBefore);
}

namespace {

// A data set kept on a server, in a schema of its own for the test.
class ServerBackupTest : public BackupJobTest {
protected:
  void SetUp() override {
    loadLibrary();
    if (const auto& unavailable = test::ServerSchema::unavailable())
      GTEST_SKIP() << *unavailable;
    fs::create_directories(data());
    fs::create_directories(target());
    server = std::make_unique<test::ServerSchema>(data().string());
    ASSERT_TRUE(Database::open(data().string()));
  }
  // The camps on the server, by code.
  std::vector<std::string> camps() {
    auto db = Database::open(data().string());
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    std::vector<std::string> out;
    Cursor c(t, -1);
    FLW01 r;
    while (c.next(&r))
      out.push_back(r.AnimalCode.str());
    return out;
  }
  // The data set's identity on the server.
  std::string ownIdentity() {
    auto db = Database::open(data().string());
    std::string identity;
    EXPECT_TRUE(db && serverSetIdentity(*db, identity, false));
    return identity;
  }
  std::unique_ptr<test::ServerSchema> server;
};

} // namespace

// The backup of a server data set is its schema, dumped at one moment into the same generations
// and drive copy, with the lines of that moment counted; a restore loads it in place of the
// schema after the same confirmation, and refuses the dump of another data set or a set in use.
TEST_F(ServerBackupTest, AServerDataSetIsBackedUpAndRestoredThroughItsSchema) {
  mark("kept");
  addTransactionLines(3);
  BackupMaker maker(settings(), &port);
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  EXPECT_NE(member(data() / "Ptl01.Zip", kServerDumpFile), "<missing>");
  EXPECT_EQ(member(data() / "Ptl01.Zip", kStoreFileName), "<missing>");
  EXPECT_NE(member(data() / "Ptl01.Zip", kSettingsFile), "<missing>") << "the server's settings";
  EXPECT_FALSE(fs::exists(data() / kStoreFileName)) << "no store file is made in the folder";
  EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});

  mark("later");
  ASSERT_EQ(camps(), (std::vector<std::string>{"kept", "later"}));
  const RegisterRow newest = listArchives(data().string()).front();

  // While another program has the set open, nothing is replaced.
  {
    auto clerk = Database::open(data().string());
    ASSERT_TRUE(clerk);
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::InUse);
    EXPECT_EQ(camps(), (std::vector<std::string>{"kept", "later"}));
    // Told before anything is asked, and told why alone.
    ASSERT_FALSE(port.shown.empty());
    EXPECT_EQ(port.shown.back().text.rfind("The data set is in use", 0), 0u)
        << port.shown.back().text;
    for (const auto& shown : port.shown) {
      EXPECT_NE(shown.icon, Icon::Question) << "nothing is asked of a set in use";
      EXPECT_EQ(shown.text.find("Restore was unsuccessful"), std::string::npos) << shown.text;
    }
  }

  port.answer = ButtonYes;
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  EXPECT_EQ(camps(), std::vector<std::string>{"kept"});
  EXPECT_EQ(readFile(data() / "PTLAPP.INI"), "[Run]\nNo=kept\n");
  EXPECT_EQ(port.shown.front().icon, Icon::Question) << "confirmed first";
  // The confirmation names what is replaced: the set on the server that every computer shares,
  // not files in the folder.
  EXPECT_NE(port.shown.front().text.find(
                "?|It replaces the data set kept on the server in schema " +
                server->store().schema + " of database " + server->store().database +
                ", and its settings in " + data().string() + "."),
            std::string::npos)
      << port.shown.front().text;

  // The backup of another data set is asked about as that, naming it by its identity, before
  // anything changes: No keeps this set as it is.
  const fs::path otherFolder = dir.path() / "other";
  fs::create_directories(otherFolder);
  test::ServerSchema other(otherFolder.string());
  BackupSettings elsewhere = settings();
  elsewhere.dataDir = otherFolder.string();
  ASSERT_TRUE(Database::open(otherFolder.string()));
  // The drive's copy of this set gives way, as the user agrees.
  ASSERT_EQ(BackupMaker(elsewhere, &port).make(target().string()), BackupOutcome::Done);
  fs::copy_file(otherFolder / "Ptl01.Zip", data() / "Ptl07.Zip");
  RegisterRow foreign;
  foreign.name = "Ptl07.Zip";
  const std::string identity = ownIdentity();
  ASSERT_FALSE(identity.empty());
  port.answer = ButtonNo;
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(foreign, ""), RestoreOutcome::Cancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].icon, Icon::Question);
  EXPECT_NE(port.shown[0].text.find("holds another data set"), std::string::npos)
      << port.shown[0].text;
  EXPECT_NE(port.shown[0].text.find("whose identity is "), std::string::npos)
      << port.shown[0].text;
  EXPECT_EQ(port.shown[0].text.find(identity), std::string::npos) << "the other set's, not ours";
  EXPECT_EQ(camps(), std::vector<std::string>{"kept"});
  // Yes: its data in this set's schema, which keeps its own identity, settings and server.
  port.answer = ButtonYes;
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(foreign, ""), RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  EXPECT_EQ(camps(), std::vector<std::string>{});
  EXPECT_EQ(ownIdentity(), identity);
  EXPECT_EQ(serverStoreOf(data().string())->schema, server->store().schema);
}

// A restore of a server's set killed after any of its steps - the program, and its load with it,
// as a power cut would - leaves the set's schema the one before or the one restored, whole, with
// the settings files that go with it, and nothing else of the set on the server. The first
// program to open the set after a restore cut off tells, once, that it was undone, or finished
// where its schema had landed without its settings files; the next restore goes through.
TEST_F(ServerBackupTest, ARestoreKilledAtAnyStepLeavesTheOldSchemaOrTheNewOneAndTellsOnce) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  mark("later");
  const std::vector<std::string> old = {"kept", "later"}, restored = {"kept"};
  ASSERT_EQ(camps(), old);

  auto restoreKilledAfter = [&](int stop) { return restoreInAProgramKilledAfter(newest, stop); };
  // The server ends a killed program's session a moment after it died.
  auto settle = [&] {
    SettledReplace settled = settleCutOffReplace(data().string());
    for (int tries = 0; settled.outcome == CutOffReplace::Busy && tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      settled = settleCutOffReplace(data().string());
    }
    return settled.outcome;
  };
  // The dump's statements written, the schema marked, the dump loaded, then the settings files'
  // steps, the load's commit the last but one.
  constexpr int kLoadSteps = 3;
  const std::string oldSettings = "[Run]\nNo=later\n", restoredSettings = "[Run]\nNo=kept\n";
  int killed = 0, killedOld = 0, finished = 0;
  for (int stop = 1;; ++stop) {
    SCOPED_TRACE("killed after step " + std::to_string(stop));
    const int status = restoreKilledAfter(stop);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "not killed: the restore went through";
      EXPECT_EQ(camps(), restored);
      EXPECT_EQ(readFile(data() / "PTLAPP.INI"), restoredSettings);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++killed;
    const CutOffReplace told = settle();
    EXPECT_EQ(settleCutOffReplace(data().string()).outcome, CutOffReplace::None) << "told once";
    const std::vector<std::string> now = camps();
    EXPECT_TRUE(now == old || now == restored);
    EXPECT_EQ(readFile(data() / "PTLAPP.INI"), now == restored ? restoredSettings : oldSettings)
        << "the settings files go with the schema";
    EXPECT_FALSE(fs::exists(data() / kReplaceMarker));
    EXPECT_TRUE(server->schemasNamed(server->asideName()).empty());
    if (now == old) {
      ++killedOld;
      if (stop > 1) {
        EXPECT_EQ(told, CutOffReplace::Undone);
      }
    } else {
      finished += told == CutOffReplace::Finished;
      EXPECT_NE(told, CutOffReplace::Undone);
      mark("later");
    }
  }
  EXPECT_EQ(killed - killedOld, 2) << "killed after the commit, and after the marker went";
  EXPECT_EQ(finished, 1) << "the commit landed without its settings files: finished";
  EXPECT_GT(killedOld, kLoadSteps + 2) << "the marker and the settings files' steps";
}

// The names a restore works under (the schema it loads into, and the one it steps the set aside
// under) are no data set's: refused for a new set. A schema of another's under one all the same
// (a set given that name before they were kept, with its own records) is neither dropped nor
// renamed by the set whose restore uses that name: choosing the set leaves both, and its restore
// is refused, naming that schema, with both sets as they were.
TEST_F(ServerBackupTest, ASchemaUnderARestoresNameIsNeverTakenForTheRestoresOwnWork) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  const RegisterRow newest = listArchives(data().string()).front();
  mark("later");
  const std::vector<std::string> own = {"kept", "later"};
  const std::string aside = server->asideName();
  const std::string load = "ptl_load_" + aside.substr(std::string("ptl_aside_").size());
  for (const std::string& name : {load, aside}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(unfitSchemaName(name)) << "refused for a new set";
    ASSERT_FALSE(recordServerStore((dir.path() / "new").string(),
                                   {server->store().service, server->store().database, name}));
    ASSERT_EQ(server->execute("CREATE SCHEMA " + name + "; CREATE TABLE " + name +
                              ".animals(code text); INSERT INTO " + name +
                              ".animals VALUES ('yard4')"),
              std::nullopt);
    auto others = [&] {
      return server->execute("DO $$ BEGIN IF (SELECT count(*) FROM " + name +
                             ".animals) <> 1 THEN RAISE 'lost'; END IF; END $$");
    };

    EXPECT_EQ(settleCutOffReplace(data().string()).outcome, CutOffReplace::None);
    EXPECT_EQ(camps(), own);
    EXPECT_EQ(others(), std::nullopt);

    port.answer = ButtonYes;
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Refused);
    ASSERT_FALSE(port.shown.empty());
    EXPECT_NE(port.shown.back().text.find("the server holds a schema " + name), std::string::npos)
        << port.shown.back().text;
    EXPECT_EQ(camps(), own);
    EXPECT_EQ(others(), std::nullopt);
    EXPECT_EQ(server->schemasNamed(name), std::vector<std::string>{name});
    EXPECT_EQ(settleCutOffReplace(data().string()).outcome, CutOffReplace::None)
        << "no restore was cut off";
    ASSERT_EQ(server->execute("DROP SCHEMA " + name + " CASCADE"), std::nullopt);
  }
  // Their names free again, the restore goes through.
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(settings(), &port).restore(newest, ""), RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  EXPECT_EQ(camps(), std::vector<std::string>{"kept"});
}

TEST_F(ServerBackupTest, TheBackupRecordTravelsWithItsArchiveAndAFailedBackupLeavesNone) {
  checkTheBackupRecordTravelsWithItsArchive();
}

// An archive whose settings name another schema moves nothing: the set keeps its own server,
// database and schema, and the archive's data is restored into them, as the confirmation says.
TEST_F(ServerBackupTest, TheArchivesSettingsNeverMoveTheSetToAnotherSchema) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  const fs::path made = data() / "Ptl01.Zip";
  std::string ini = member(made, kSettingsFile);
  const std::string own = server->store().schema;
  const std::size_t at = ini.find("Schema=" + own);
  ASSERT_NE(at, std::string::npos) << ini;
  ini.replace(at, 7 + own.size(), "Schema=victim");
  mark("later");
  port.answer = ButtonYes;
  EXPECT_EQ(restoreFrom({{kServerDumpFile, member(made, kServerDumpFile)},
                         {kSettingsFile, ini},
                         {"PTLAPP.INI", member(made, "PTLAPP.INI")}}),
            RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  ASSERT_TRUE(serverStoreOf(data().string()));
  EXPECT_EQ(serverStoreOf(data().string())->schema, own);
  EXPECT_EQ(camps(), std::vector<std::string>{"kept"});
}

// An archive is data, never code: whatever a server's archive holds - the statements of the
// server's own dump program (an older version's backup), a script, statements among its records
// or in place of its names, COMMIT, a function call, counts that lie - no statement of it runs.
// Nothing outside the set's schema changes (another set's schema, a table in public), and the set
// is the one before, whole, unless the archive loads as the records it says it holds.
TEST_F(ServerBackupTest, AHostileArchiveChangesNothingOutsideTheSetsSchemaAndRunsNoStatement) {
  // Another set on the same server, which the statements aim at.
  const fs::path victimFolder = dir.path() / "victim";
  fs::create_directories(victimFolder);
  test::ServerSchema victim(victimFolder.string());
  {
    auto db = Database::open(victimFolder.string());
    ASSERT_TRUE(db);
    Table t(db, FLW01::desc(), FLW01::desc().diskName);
    ASSERT_TRUE(t.create());
    FLW01 r;
    r.clear();
    r.AnimalCode = "victim";
    ASSERT_TRUE(t.insert(&r));
  }
  const std::string hostile = "DROP SCHEMA " + victim.store().schema +
                              " CASCADE;\nCREATE TABLE public.ptl_hacked(a integer);\nCOMMIT;\n"
                              "SELECT pg_terminate_backend(pg_backend_pid());";
  // A code of a quote, a tab, a line end and the end of a table's records: restored as the text
  // it is.
  const std::string sly = "'\t\n\\.;--";
  mark(sly);
  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  const fs::path made = data() / "Ptl01.Zip";
  const std::string dump = member(made, kServerDumpFile);
  ASSERT_EQ(dump.rfind("PTLROWS\t1\n", 0), 0u) << dump.substr(0, 40);
  const std::string camp = FLW01::desc().diskName;
  const std::size_t block = dump.find("\ntable\t" + camp + "\t");
  ASSERT_NE(block, std::string::npos);
  const std::size_t records = dump.find('\n', block + 1) + 1;
  const std::size_t end = dump.find("\\.\nrows\t1\n", records);
  ASSERT_NE(end, std::string::npos) << "one camp";
  const std::string row = dump.substr(records, end - records);
  // The dump with `lines` among the camps' records, counted as `count` of them.
  auto withRecords = [&](const std::string& lines, int count) {
    std::string d = dump;
    d.replace(end, 10, "\\.\nrows\t" + std::to_string(count) + "\n");
    d.insert(end, lines);
    return d;
  };
  auto withHeader = [&](const std::string& from, const std::string& to) {
    std::string d = dump;
    const std::size_t at = d.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      d.replace(at, from.size(), to);
    return d;
  };
  // The dump without the block of `table`, its count of tables put right.
  auto withoutTable = [&](const std::string& table) {
    std::string d = dump;
    const std::size_t at = d.find("\ntable\t" + table + "\t");
    EXPECT_NE(at, std::string::npos) << table;
    if (at == std::string::npos)
      return d;
    const std::size_t rows = d.find("\nrows\t", at + 1);
    d.erase(at + 1, d.find('\n', rows + 1) - at);
    const std::size_t endAt = d.rfind("\nend\t");
    d.replace(endAt + 1, std::string::npos,
              "end\t" + std::to_string(std::stoi(d.substr(endAt + 5)) - 1) + "\n");
    return d;
  };
  const std::string header = "table\t" + camp + "\t";
  const std::string columnsAt = dump.substr(block + 1, records - block - 2);
  const std::string columns = columnsAt.substr(columnsAt.rfind('\t') + 1);
  mark("later");
  const std::vector<std::string> before = camps();

  struct Case {
    const char* what;
    std::string dump;
    bool restored; // loaded as the records it holds
  } cases[] = {
      {"the server's own dump program's", "PGDMP\x01\x0e" + hostile, false},
      {"a script of statements", hostile + "\n", false},
      {"statements among the records, counted", withRecords(hostile + "\n", 2), false},
      {"COMMIT among the records, counted", withRecords("COMMIT;\n", 2), false},
      {"a record too many for its count", withRecords(row, 1), false},
      {"a count one too many", withRecords("", 2), false},
      {"the camps' file left out, the count of files put right", withoutTable(camp), false},
      {"a file never written into left out", withoutTable(FLA01::desc().diskName), false},
      {"a line longer than any the program writes",
       withRecords(std::string(3 * 1024 * 1024, '7') + "\n", 2), false},
      {"a table outside the set's schema", withHeader(header, "table\tpublic.ptl_hacked\t"), false},
      {"a table the program does not know", withHeader(header, "table\tptl_hacked\t"), false},
      {"a function call for a column", withHeader(columns, columns + ",pg_terminate_backend(1)"),
       false},
      {"a statement for a column", withHeader(columns, "x) FROM STDIN; " + hostile + "; --"),
       false},
      {"statements as the records' text", dump, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.answer = ButtonYes;
    const RestoreOutcome outcome = restoreFrom({{kServerDumpFile, c.dump},
                                                {kSettingsFile, member(made, kSettingsFile)},
                                                {"PTLAPP.INI", member(made, "PTLAPP.INI")}});
    const std::string told = port.shown.empty() ? "" : port.shown.back().text;
    if (c.restored) {
      EXPECT_EQ(outcome, RestoreOutcome::Done) << told;
      EXPECT_EQ(camps(), std::vector<std::string>{sly});
    } else {
      EXPECT_EQ(outcome, RestoreOutcome::Refused) << told;
      EXPECT_NE(told.find("Nothing has been changed"), std::string::npos) << told;
      EXPECT_EQ(camps(), before);
    }
    // Nothing outside the set's schema changed, and nothing of the load is left.
    EXPECT_EQ(victim.schemasNamed(victim.store().schema).size(), 1u);
    {
      auto db = Database::open(victimFolder.string());
      ASSERT_TRUE(db);
      Table t(db, FLW01::desc(), FLW01::desc().diskName);
      EXPECT_EQ(t.count(), 1);
    }
    EXPECT_EQ(server->execute("DO $$BEGIN IF to_regclass('public.ptl_hacked') IS NOT NULL THEN "
                              "RAISE 'made'; END IF; END$$"),
              std::nullopt);
    EXPECT_TRUE(server->schemasNamed("ptl_load_").empty());
    EXPECT_TRUE(server->schemasNamed(server->asideName()).empty());
  }
  // The older version's backup is told as that, in the user's language.
  BackupSettings afrikaans = settings();
  afrikaans.language = 2;
  afrikaans.words = shippedAfrikaans();
  writeZip(data() / "Ptl09.Zip", {{kServerDumpFile, cases[0].dump},
                                  {kSettingsFile, member(made, kSettingsFile)}});
  RegisterRow older;
  older.name = "Ptl09.Zip";
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(afrikaans, &port).restore(older, ""), RestoreOutcome::Refused);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_NE(port.shown.back().text.find("ouer weergawe van die rugsteunprogram"),
            std::string::npos)
      << port.shown.back().text;
}

// Why a server's backup is refused, by the dump's reader or by the server, reaches the user in the
// user's language and in a clerk's words; and the question names the archive's set in the user's
// language, whatever language the backup was made in.
TEST_F(ServerBackupTest, EveryReasonIsToldInTheUsersLanguageAndInAClerksWords) {
  mark("kept");
  ASSERT_EQ(BackupMaker(settings(), &port).make(target().string()), BackupOutcome::Done);
  const fs::path made = data() / "Ptl01.Zip";
  const std::string dump = member(made, kServerDumpFile);
  const std::string camp = FLW01::desc().diskName;
  const std::size_t block = dump.find("\ntable\t" + camp + "\t");
  ASSERT_NE(block, std::string::npos);
  const std::size_t records = dump.find('\n', block + 1) + 1;
  const std::size_t end = dump.find("\\.\nrows\t1\n", records);
  ASSERT_NE(end, std::string::npos) << "one camp";
  const std::string row = dump.substr(records, end - records);
  auto withRecords = [&](const std::string& lines, int count) {
    std::string d = dump;
    d.replace(end, 10, "\\.\nrows\t" + std::to_string(count) + "\n");
    d.insert(end, lines);
    return d;
  };
  // A record with a text in every field, numbers among them.
  std::string texts = "x";
  for (char c : row)
    if (c == '\t')
      texts += "\tx";
  BackupSettings afrikaans = settings();
  afrikaans.language = 2;
  afrikaans.words = shippedAfrikaans();
  const struct {
    const char* what;
    std::string dump;
    const char* told;
  } cases[] = {
      {"a script", "SELECT 1;\n",
       "dit is nie 'n rugsteun wat hierdie program gemaak het van 'n datastel wat op 'n bediener "
       "gehou word nie"},
      {"cut short", dump.substr(0, end),
       "die rugsteun van die datastel se rekords daarin is afgekap"},
      {"a record twice", withRecords(row, 2),
       "die datalêer FLW01 daarin bevat twee rekords met een sleutel"},
      {"texts for numbers", withRecords(texts + "\n", 2),
       "die datalêer FLW01 daarin bevat 'n rekord met 'n waarde wat nie in sy veld pas nie"},
  };
  const std::vector<std::string> camped = camps();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeZip(data() / "Ptl09.Zip",
             {{kServerDumpFile, c.dump}, {kSettingsFile, member(made, kSettingsFile)}});
    RegisterRow archived;
    archived.name = "Ptl09.Zip";
    port.answer = ButtonYes;
    port.shown.clear();
    EXPECT_EQ(BackupRestorer(afrikaans, &port).restore(archived, ""), RestoreOutcome::Refused);
    ASSERT_FALSE(port.shown.empty());
    const std::string told = port.shown.back().text;
    EXPECT_EQ(told, "Die argief " + (data() / "Ptl09.Zip").string() +
                        " kan nie herstel word nie: " + c.told + ".|Niks is verander nie.");
    EXPECT_EQ(camps(), camped);
  }

  // Another set's backup, made in English, asked about in Afrikaans.
  const fs::path otherFolder = dir.path() / "other";
  fs::create_directories(otherFolder);
  test::ServerSchema other(otherFolder.string());
  ASSERT_TRUE(Database::open(otherFolder.string()));
  BackupSettings elsewhere = settings();
  elsewhere.dataDir = otherFolder.string();
  ASSERT_EQ(BackupMaker(elsewhere, &port).make(target().string()), BackupOutcome::Done);
  fs::copy_file(otherFolder / "Ptl01.Zip", data() / "Ptl07.Zip");
  RegisterRow foreign;
  foreign.name = "Ptl07.Zip";
  port.answer = ButtonNo;
  port.shown.clear();
  EXPECT_EQ(BackupRestorer(afrikaans, &port).restore(foreign, ""), RestoreOutcome::Cancelled);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("bevat 'n ander datastel: die datastel wat op die bediener in "
                                    "skema " +
                                    other.store().schema + " van databasis " +
                                    other.store().database + " gehou word"),
            std::string::npos)
      << port.shown[0].text;
  EXPECT_EQ(port.shown[0].text.find("the data set kept"), std::string::npos) << port.shown[0].text;
}

// The backup's records and its count of lines are of one moment, whatever is posted while it
// runs: the archive holds as many lines as its record says, and a restore brings back both.
TEST_F(ServerBackupTest, LinesPostedAllThroughTheBackupAreNeverCountedWithoutTheirRecords) {
  addTransactionLines(3);
  BackupMaker maker(settings(), &port);
  int posted = 0;
  // A line posted as each table is written: after the count's moment, so in neither.
  maker.onServerTable([&](const std::string&) {
    addTransactionLines(1);
    ++posted;
  });
  ASSERT_EQ(maker.make(target().string()), BackupOutcome::Done);
  ASSERT_GT(posted, 0);
  EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});
  const std::string dump = member(data() / "Ptl01.Zip", kServerDumpFile);
  const std::string lines = FLT10::desc().diskName;
  const std::size_t block = dump.find("\ntable\t" + lines + "\t");
  ASSERT_NE(block, std::string::npos);
  const std::size_t end = dump.find("\\.\nrows\t", block);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(dump.substr(end + 8, dump.find('\n', end + 8) - end - 8), "3");
  port.answer = ButtonYes;
  ASSERT_EQ(restoreArchive("Ptl01.Zip"), RestoreOutcome::Done)
      << (port.shown.empty() ? "" : port.shown.back().text);
  EXPECT_EQ(transactionLines(), 3);
  EXPECT_EQ(lastTransactions(), std::vector<LONG>{3});
}

namespace {

// A data set kept on a server of the test's own, which the test stops while the backup runs.
class ServerAwayBackupTest : public BackupJobTest {
protected:
  void SetUp() override {
    loadLibrary();
    server = test::OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    server->start();
    fs::create_directories(data());
    fs::create_directories(target());
    std::string schema = std::string("backup_away_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(data().string(), server->store(schema)));
    ASSERT_TRUE(Database::open(data().string()));
  }
  void TearDown() override {
    if (server)
      server->start();
  }
  test::OwnServer* server = nullptr;
  std::string why;
};

} // namespace

// The server stops as the backup writes its schema's records: the user is told once that no backup was made
// because the server cannot be reached, never that the zip file on the disk is at fault, and the
// generations stay as they were.
TEST_F(ServerAwayBackupTest, ABackupWhoseServerStopsIsToldOnceAsThat) {
  mark("kept");
  const auto generationsBefore = generations();
  BackupMaker maker(settings(), &port);
  bool stopped = false;
  maker.onServerTable([&](const std::string&) {
    if (!stopped) {
      EXPECT_TRUE(server->stop());
      stopped = true;
    }
  });
  port.shown.clear();
  EXPECT_EQ(maker.make(target().string()), BackupOutcome::LocalFailed);
  ASSERT_FALSE(port.shown.empty());
  std::vector<std::string> told;
  for (const auto& shown : port.shown)
    if (shown.icon != Icon::Information) // the disk to insert
      told.push_back(shown.text);
  ASSERT_EQ(told.size(), 1u) << told.back();
  EXPECT_EQ(told[0].rfind("No backup was made: ", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("server"), std::string::npos) << told[0];
  EXPECT_EQ(told[0].find("harddisk"), std::string::npos) << told[0];
  EXPECT_EQ(generations(), generationsBefore);
}
