/*
 * Tests the e-mail back-up with the real zip and unzip. The mail program is a shell script that
 * appends each argument it gets to the outbox and copies the attached file there.
 * EmailBackup::send packs the data set's store and its settings files into an archive under the
 * work root, tests the archive with unzip, hands it to the mail program, and tells the outcome
 * through the user port. The tests check the arguments passed, the archive's contents, each
 * message and its language, and that a failure leaves the work folder empty. TearDown removes
 * handed-off archives, which otherwise stay after send returns.
 */
#include "app/email_backup.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/ini_file.h"
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/server_dump.h"
#include "platform/records/server_store.h"
#include "platform/records/snapshot.h"
#include "platform/records/testing/test_stores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

// The file is read in binary, so contents can be compared byte for byte.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives one entry per line. The mail script writes each argument on its own line, so this turns
// the args file back into the argument list.
std::vector<std::string> lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

class EmailBackupTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skips the test when either tool cannot be found.
    if (findProgram("zip").empty() || findProgram("unzip").empty())
      GTEST_SKIP() << "zip and unzip are needed";
    resetForTests();
    loadLibrary();
    // The work folder is made empty here, so workIsEmpty later shows only what send left behind.
    for (const fs::path& p : {data, prog, outbox, work})
      fs::create_directories(p);
    session.dataDir = data.string();
    // Two FLW90 records go into the set's store; the archive tests count them again after
    // unpacking.
    addPrograms({"Scale A", "Scale B"});
    std::ofstream(data / "PTL05.INI") << "[Window]\nX=10\n";
    std::ofstream(data / "Orvan.ini") << "[USER]\nLastUsed=2\n";
    // A file of another kind in the set. The archive listings below hold only the store and the
    // two settings files.
    std::ofstream(data / "notes.txt") << "not a data file";
    // Left by an older back-up: it must never be what is sent.
    std::ofstream(data / "backup.zip") << "stale";
    // The fake mail client keeps its arguments and a copy of the attachment.
    mailClient(0);
    // The tools' own settings file lives outside the data set and names the mail script. tools()
    // reads it through emailBackupTools.
    IniFile(settings.string()).put("EmailBackup", "MailProgram", (prog / "mailer").string());
  }
  void TearDown() override {
    EmailBackup::removeHandedOffArchives();
    resetForTests();
  }

  void addPrograms(std::initializer_list<const char*> names) {
    auto& file = session.access<FLW90>();
    for (const char* name : names) {
      ASSERT_EQ(file.primeRecord(), Level::Benign);
      file.record.ProgDescription = name;
      ASSERT_EQ(file.insert(), Level::Benign);
    }
  }
  // owner_all replaces the file's permissions, so the script can be run.
  void script(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  void mailClient(int exitCode) {
    // Appends with >>, so the args file grows with each run; the tests remove it between runs. The
    // second loop copies the file after each --attach to sent.zip, and the script ends with the
    // given exit code.
    script(prog / "mailer", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                (outbox / "args").string() +
                                "'; done\n"
                                "while [ $# -gt 0 ]; do\n"
                                "  if [ \"$1\" = --attach ]; then cp \"$2\" '" +
                                (outbox / "sent.zip").string() +
                                "'; fi\n"
                                "  shift\n"
                                "done\n"
                                "exit " +
                                std::to_string(exitCode));
  }
  EmailBackupTools tools() {
    EmailBackupTools t = emailBackupTools(settings.string(), prog.string());
    // Sends the archive work into the test's own folder, so what is left there can be checked.
    t.workRoot = work.string();
    return t;
  }
  EmailBackupRequest request(SHORT language = 1) {
    // In order: set folder, message text, recipient, subject and language. The argument checks
    // below show the text after --body and the subject after --subject.
    return {data.string(), "Month end back-up", "vet@example.com", "Pastrel back-up", language};
  }
  bool workIsEmpty() { return fs::is_empty(work); }

  test::TempDir dir{"ptl-email"};
  fs::path data = dir / "data set";
  fs::path prog = dir / "prog";
  fs::path outbox = dir / "outbox";
  fs::path work = dir / "work";
  fs::path settings = dir / "Orvan.ini";
  ScriptedUserPort port;
  Session session{&port};
};

} // namespace

TEST_F(EmailBackupTest, TheMailClientGetsATestedArchiveOfTheStoreAndTheSettings) {
  // A write in progress elsewhere is not in the archive: it is of one committed moment.
  Session writer;
  writer.dataDir = data.string();
  auto& other = writer.access<FLW90>();
  ASSERT_EQ(other.open(), Level::Benign);
  Transaction pending(other.database());
  ASSERT_TRUE(pending.began());
  ASSERT_EQ(other.primeRecord(), Level::Benign);
  other.record.ProgDescription = "Not yet committed";
  ASSERT_EQ(other.insert(), Level::Benign);

  EmailBackup backup(&port, tools());
  EXPECT_EQ(backup.send(request()), EmailBackupOutcome::HandedOff);
  pending.rollback();
  other.close();

  std::vector<std::string> args = lines(outbox / "args");
  // Seven arguments: --subject and its value, --body and its value, --attach and the archive path,
  // then the recipient last.
  ASSERT_EQ(args.size(), 7u);
  EXPECT_EQ(args[0], "--subject");
  EXPECT_EQ(args[1], "Pastrel back-up");
  EXPECT_EQ(args[2], "--body");
  EXPECT_EQ(args[3], "Month end back-up");
  EXPECT_EQ(args[4], "--attach");
  EXPECT_EQ(fs::path(args[5]).filename(), "backup.zip");
  EXPECT_NE(fs::path(args[5]).parent_path(), data) << "a fresh archive, not the one in the set";
  EXPECT_EQ(args[6], "vet@example.com");

  fs::path sent = outbox / "sent.zip";
  ASSERT_TRUE(fs::exists(sent));
  // -tqq tests the archive quietly; an exit code of 0 means every entry in it is sound.
  EXPECT_EQ(runAndWait("unzip", {"-tqq", sent.string()}).exitCode, 0);
  RunOptions listing;
  listing.captureOutput = true;
  // -Z1 lists only entry names, one per line in archive order: the store first, then the settings
  // files. notes.txt and the old backup.zip are left out.
  RunResult names = runAndWait("unzip", {"-Z1", sent.string()}, listing);
  EXPECT_EQ(names.output, "pastrel.db\nOrvan.ini\nPTL05.INI\n");

  fs::path unpacked = dir / "unpacked";
  ASSERT_EQ(runAndWait("unzip", {"-qq", sent.string(), "-d", unpacked.string()}).exitCode, 0);
  // The set's settings as they are, then the section that names the set as the backup program's
  // own archives name it, so that its restore knows it for this set's.
  const std::string settings = readAll(unpacked / "Orvan.ini");
  // rfind at position 0 checks that the copied settings begin with the set's file unchanged; the
  // back-up section is added after it.
  EXPECT_EQ(settings.rfind(readAll(data / "Orvan.ini"), 0), 0u) << settings;
  const IniFile named((unpacked / "Orvan.ini").string());
  EXPECT_EQ(named.get(kBackupSection, kBackupSetKey, ""), fs::weakly_canonical(data).string());
  // The identity key is absent here, so get returns the fallback "none".
  EXPECT_EQ(named.get(kBackupSection, kBackupIdentityKey, "none"), "none") << "no server, no identity";
  EXPECT_EQ(readAll(unpacked / "PTL05.INI"), readAll(data / "PTL05.INI"));
  Session restored;
  restored.dataDir = unpacked.string();
  // The unpacked store holds the two committed records only, not the pending insert.
  EXPECT_EQ(restored.access<FLW90>().records(), 2);

  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "Your e-mail program now opens a new message with the back-up "
                                "attached.|Check the address, and send the message from there.");
  EXPECT_EQ(port.shown[1].text, "Please connect to the Internet and then|open your e-mail program "
                                "and click on Send/Receive");
  for (const auto& s : port.shown)
    EXPECT_EQ(s.caption, "Pastrel") << "titled with the product's name, as every message";

  // The archive waits for the client, then goes; the set's own files are left alone.
  EXPECT_TRUE(fs::exists(args[5]));
  EmailBackup::removeHandedOffArchives();
  EXPECT_FALSE(fs::exists(args[5]));
  EXPECT_TRUE(workIsEmpty());
  EXPECT_EQ(readAll(data / "backup.zip"), "stale");
}

// The mail client may read the attachment only when the user presses Send, after the program
// has ended: the archive stays until the next e-mail backup, which takes its place.
TEST_F(EmailBackupTest, TheArchiveOutlivesTheProgramUntilTheNextEmailBackup) {
  // The child process stands for a whole program run: it hands off the archive and ends through
  // std::exit. The parent then checks that the archive outlived it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A program of its own that hands off the archive and ends as a program ends.
    EmailBackup backup(nullptr, tools());
    std::exit(backup.send(request()) == EmailBackupOutcome::HandedOff ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child's exit status is 0 only if its send returned HandedOff.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<std::string> first = lines(outbox / "args");
  ASSERT_EQ(first.size(), 7u);
  EXPECT_TRUE(fs::exists(first[5])) << "the mail client can still read it";

  // The args file is appended to, so it is removed before the second run.
  fs::remove(outbox / "args");
  EmailBackup backup(&port, tools());
  ASSERT_EQ(backup.send(request()), EmailBackupOutcome::HandedOff);
  const std::vector<std::string> second = lines(outbox / "args");
  ASSERT_EQ(second.size(), 7u);
  // The second send in this process removes the archive that the ended child left.
  EXPECT_FALSE(fs::exists(first[5])) << "the earlier archive gives way to the new one";
  EXPECT_TRUE(fs::exists(second[5]));
}

// A recipient that is no address is refused before anything is packed or handed off, in the
// user's language; an empty one is left for the user to fill in in the mail program.
TEST_F(EmailBackupTest, ARecipientThatIsNoAddressIsRefusedBeforeAnythingIsPacked) {
  for (const char* address : {"vet@example.com", "a.b-c@farm.co.za", "x+y@d.org"})
    EXPECT_TRUE(isEmailAddress(address)) << address;
  // Rejected forms include a missing part on either side of @, a domain without a dot or ending in
  // a dot, a space, a leading hyphen, two @ signs, a label that starts with a dot, and a comma.
  for (const char* address : {"x", "x@", "@example.com", "x@example", "x@example.", "a b@c.za",
                              "-x@c.za", "a@b@c.za", "a@.za", "a,b@c.za"})
    EXPECT_FALSE(isEmailAddress(address)) << address;

  // Language 1 and 2 each get the refusal in their own words and under their own caption.
  for (SHORT language : {SHORT{1}, SHORT{2}}) {
    port.shown.clear();
    EmailBackup backup(&port, tools());
    EmailBackupRequest r = request(language);
    r.recipient = "x";
    EXPECT_EQ(backup.send(r), EmailBackupOutcome::AddressRefused);
    EXPECT_FALSE(fs::exists(outbox / "args")) << "the mail client was never called";
    EXPECT_TRUE(workIsEmpty()) << "nothing was packed";
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, language == 2 ? "Velmoraan" : "Pastrel");
    EXPECT_EQ(port.shown[0].text,
              language == 2 ? "\"x\" is nie 'n e-posadres nie.|Tik 'n adres soos "
                              "naam@voorbeeld.co.za, of laat dit leeg en vul dit in u "
                              "e-posprogram in."
                            : "\"x\" is not an e-mail address.|Type an address such as "
                              "name@example.co.za, or leave it empty and fill it in in your "
                              "e-mail program.");
  }
}

TEST_F(EmailBackupTest, AFailedPackOrTestStopsBeforeTheHandOff) {
  // A case leaves the real zip, the real unzip and the store in place unless one of its fields
  // says otherwise: a script body that replaces a tool, a zip name that cannot be found, or a
  // store moved aside.
  struct Case {
    const char* name;
    const char* zipBody;   // empty: the real zip
    const char* unzipBody; // empty: the real unzip
    const char* zipName;   // a zip program that does not exist
    bool removeStore;
    SHORT language;
    const char* message;
  } cases[] = {
      {"zip fails", "exit 12", "", "", false, 1, "Back-up failed please contact Orvanta"},
      {"test fails", "", "exit 2", "", false, 2, "Rugsteun foutief kontak Orvanta asb."},
      {"zip missing", "", "", "no-such-zip", false, 1, "Back-up failed please contact Orvanta"},
      {"no store", "", "", "", true, 1, "Back-up failed please contact Orvanta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.shown.clear();
    fs::remove(outbox / "args");
    fs::remove(outbox / "ran");
    EmailBackupTools t = tools();
    if (*c.zipBody) {
      script(prog / "fakezip", c.zipBody);
      t.zip = "fakezip";
    }
    // The test program notes that it ran: it must not after a failed pack.
    script(prog / "fakeunzip", std::string("echo ran >> '") + (outbox / "ran").string() + "'\n" +
                                   (*c.unzipBody ? c.unzipBody : "exec unzip \"$@\""));
    t.unzip = "fakeunzip";
    if (*c.zipName)
      t.zip = c.zipName;
    fs::path storeAside = dir / "store-aside";
    if (c.removeStore)
      fs::rename(data / kStoreFileName, storeAside);

    EmailBackup backup(&port, t);
    EXPECT_EQ(backup.send(request(c.language)), EmailBackupOutcome::BackupFailed);
    if (c.removeStore)
      fs::rename(storeAside, data / kStoreFileName);

    EXPECT_FALSE(fs::exists(outbox / "args")) << "the mail client was never called";
    // Only the "test fails" case packs successfully, so it is the only case in which the test step
    // runs and writes "ran".
    EXPECT_EQ(fs::exists(outbox / "ran"), !*c.zipBody && !*c.zipName && !c.removeStore)
        << "the test runs only after a good pack";
    ASSERT_EQ(port.shown.size(), 1u) << "one failure message, nothing more";
    EXPECT_EQ(port.shown[0].text, c.message);
    EXPECT_EQ(port.shown[0].caption, c.language == 2 ? "Velmoraan" : "Pastrel");
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    EXPECT_TRUE(workIsEmpty()) << "a failed archive is removed at once";
  }
}

TEST_F(EmailBackupTest, AMailClientThatFailsIsReportedAndEachRunPacksAfresh) {
  // What the user reads of each failure, in the words of the user's language: no e-mail program
  // set up (the hand-off's code 3), no hand-off program at all, and any other failure by its code.
  struct Case {
    // -1 points the tools at a mail program that does not exist; any other value is the exit code
    // of the mail script.
    int exitCode; // -1: the mail program is not there
    SHORT language;
    const char* message;
  };
  const Case cases[] = {
      {3, 1,
       "No e-mail program is set up on this computer, so the back-up could not be handed to one."
       "|Set up an e-mail program (such as Thunderbird or Evolution) with your e-mail address, "
       "make it the computer's e-mail program, and then send the back-up again."},
      {3, 2,
       "Geen e-pos program is op hierdie rekenaar opgestel nie, dus kon die rugsteun nie aan een "
       "gegee word nie.|Stel 'n e-pos program (soos Thunderbird of Evolution) met jou e-pos adres "
       "op, maak dit die rekenaar se e-pos program, en stuur dan die rugsteun weer."},
      {-1, 1,
       "The program that hands the back-up to your e-mail program (no-such-mailer) could not be "
       "started.|Ask whoever looks after this computer to install it (xdg-utils), and then send "
       "the back-up again."},
      {-1, 2,
       "Die program wat die rugsteun aan jou e-pos program gee (no-such-mailer) kon nie begin "
       "nie.|Vra wie ook al na hierdie rekenaar kyk om dit te installeer (xdg-utils), en stuur "
       "dan die rugsteun weer."},
      {4, 1, "The back-up could not be handed to your e-mail program (error code 4)."},
      {4, 2, "Die rugsteun kon nie aan jou e-pos program gegee word nie (foutkode 4)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.exitCode) + " in language " + std::to_string(c.language));
    port.shown.clear();
    EmailBackupTools t = tools();
    if (c.exitCode < 0)
      t.mail = "no-such-mailer";
    else
      mailClient(c.exitCode);
    EmailBackup failing(&port, t);
    EXPECT_EQ(failing.send(request(c.language)), EmailBackupOutcome::MailFailed);
    ASSERT_FALSE(port.shown.empty());
    // The last message is checked, because other messages may come before it.
    EXPECT_EQ(port.shown.back().text, c.message);
    EXPECT_TRUE(workIsEmpty());
  }

  // A client found by name in the program directory, before PATH; no recipient, no text.
  mailClient(0);
  // The mail script is renamed to the name the tools look up, in the program folder, so it is
  // found there before PATH.
  fs::rename(prog / "mailer", prog / "xdg-email");
  EmailBackupTools t = tools();
  t.mail = "xdg-email";
  EmailBackup backup(&port, t);
  EmailBackupRequest r = request();
  r.text.clear();
  r.recipient.clear();
  std::vector<std::string> attached;
  for (int run = 0; run < 2; ++run) {
    fs::remove(outbox / "args");
    if (run == 1)
      addPrograms({"Scale C"});
    ASSERT_EQ(backup.send(r), EmailBackupOutcome::HandedOff);
    std::vector<std::string> args = lines(outbox / "args");
    // With no text and no recipient, only the subject pair and the attach pair are passed: four
    // arguments.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[2], "--attach");
    attached.push_back(args[3]);
    fs::path unpacked = dir / ("run" + std::to_string(run));
    ASSERT_EQ(runAndWait("unzip", {"-qq", (outbox / "sent.zip").string(), "-d", unpacked.string()})
                  .exitCode,
              0);
    Session restored;
    restored.dataDir = unpacked.string();
    EXPECT_EQ(restored.access<FLW90>().records(), 2 + run);
  }
  // Each run attaches an archive at a new path rather than reusing the first one.
  EXPECT_NE(attached[0], attached[1]);
}

TEST(StoreSnapshot, AFolderWithoutAStoreGivesNoCopy) {
  test::TempDir dir{"ptl-snapshot"};
  // An empty folder: there is no store to copy, so the copy is reported as Missing.
  DbResult r = snapshotStore(dir.str(), (dir / "copy.db").string());
  EXPECT_EQ(r.status, DbStatus::Missing);
  EXPECT_FALSE(fs::exists(dir / "copy.db"));
  EXPECT_FALSE(fs::exists(dir / kStoreFileName)) << "looking made no store";
}

// A data set kept on a server is sent as the dump of its schema, with its settings.
TEST_F(EmailBackupTest, AServerDataSetIsSentAsTheDumpOfItsSchema) {
  if (const auto& unavailable = test::ServerSchema::unavailable())
    GTEST_SKIP() << *unavailable;
  // The local store is removed before the schema is made, so the set's records live only on the
  // server.
  fs::remove(data / kStoreFileName);
  test::ServerSchema server(data.string());
  Session onServer(&port);
  onServer.dataDir = data.string();
  auto& file = onServer.access<FLW90>();
  ASSERT_EQ(file.primeRecord(), Level::Benign);
  file.record.ProgDescription = "Scale A";
  ASSERT_EQ(file.insert(), Level::Benign);

  EmailBackup backup(&port, tools());
  EXPECT_EQ(backup.send(request()), EmailBackupOutcome::HandedOff);
  const fs::path sent = outbox / "sent.zip";
  ASSERT_TRUE(fs::exists(sent));
  RunOptions listing;
  listing.captureOutput = true;
  RunResult names = runAndWait("unzip", {"-Z1", sent.string()}, listing);
  // The archive holds the schema dump in place of a store file, then the two settings files.
  EXPECT_EQ(names.output, std::string(kServerDumpFile) + "\nOrvan.ini\nPTL05.INI\n");
  EXPECT_FALSE(fs::exists(data / kStoreFileName)) << "no store file is made in the folder";
  // Named as the backup program's archives are: by the set's own identity, so that its restore
  // asks as for this set's backup, not another's.
  const fs::path unpacked = dir / "unpacked";
  ASSERT_EQ(runAndWait("unzip", {"-qq", sent.string(), "-d", unpacked.string()}).exitCode, 0);
  std::string own;
  // The set's own identity, read from the server, must match the one written into the archive's
  // settings.
  ASSERT_TRUE(serverSetIdentity(*Database::open(data.string()), own, false));
  ASSERT_FALSE(own.empty());
  const IniFile named((unpacked / "Orvan.ini").string());
  EXPECT_EQ(named.get(kBackupSection, kBackupIdentityKey, ""), own);
  // For a server set, the set key begins with a fixed text rather than a folder path.
  EXPECT_EQ(named.get(kBackupSection, kBackupSetKey, "").rfind("the data set kept on the server", 0),
            0u);
}
