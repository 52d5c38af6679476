/*
 * Tests the library's start and stop calls, the control-file procedure, the application-number
 * queue and SENDEMAIL, all working on the shared globals and on the active error handler and ini
 * manager. SETCONTROLFILES builds the control-file names from PROGRAMDIR and LANGUAGENO and writes
 * the SecWin section of Secwin.Ini into that directory, and the tests read both back. Each test
 * calls resetForTests before and after, and works in its own temporary directory that teardown
 * removes, so files one test writes are gone before the next.
 */
#include "data/library_frame.h"

#include "data/testing/library_reset.h"
#include "platform/base/ini_file.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace ptl {
namespace {

namespace fs = std::filesystem;

class LibraryFrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    // mkdtemp replaces the trailing XXXXXX in the buffer with the name it created, so pattern
    // holds the real directory afterwards; a null result means no directory was made, and the test
    // stops here.
    std::string pattern = (fs::temp_directory_path() / "library_frame_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    resetForTests();
    fs::remove_all(m_dir);
  }

  // Sets both inputs that SETCONTROLFILES reads, in one update.
  void setProgram(const std::string& dir, SHORT language) {
    globals().update([&](Globals& g) {
      g.PROGRAMDIR = dir;
      g.LANGUAGENO = language;
    });
  }

  fs::path m_dir;
};

TEST_F(LibraryFrameTest, LoadingMakesTheLibrarysOwnObjectsActive) {
  ASSERT_NE(activeErrorHandler(), nullptr);
  ASSERT_NE(activeIniManager(), nullptr);
  EXPECT_EQ(activeIniManager()->path(), "./PTL01.INI");
  EXPECT_EQ(globals().read([](const Globals& g) { return g.AppNameDesc.str(); }), "Pastrel v2");
  EXPECT_EQ(FCVERSION(), "2.0c");
}

TEST_F(LibraryFrameTest, OnlyTheFirstInitAdoptsItsHandlers) {
  ErrorHandler first, second;
  IniManager firstIni("first.ini"), secondIni("second.ini");
  int hookCalls = 0;
  ErrorHandler* pointedAt = nullptr;
  // The hook counts its calls and records which handler it was given; the second PTL01_INIT must
  // neither call it again nor hand it the second handler.
  setPointFileManagersAt([&](ErrorHandler& e) {
    ++hookCalls;
    pointedAt = &e;
  });

  PTL01_INIT(&first, &firstIni);
  PTL01_INIT(&second, &secondIni);
  EXPECT_EQ(activeErrorHandler(), &first);
  EXPECT_EQ(activeIniManager(), &firstIni);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(pointedAt, &first);
}

TEST_F(LibraryFrameTest, InitWithoutHandlersKeepsTheLibrarysOwn) {
  ErrorHandler* own = activeErrorHandler();
  IniManager* ownIni = activeIniManager();
  ErrorHandler* pointedAt = nullptr;
  setPointFileManagersAt([&](ErrorHandler& e) { pointedAt = &e; });
  // With null arguments the library's own handler and ini manager stay active, and the hook is
  // still called, with the library's own handler.
  PTL01_INIT(nullptr, nullptr);
  EXPECT_EQ(activeErrorHandler(), own);
  EXPECT_EQ(activeIniManager(), ownIni);
  EXPECT_EQ(pointedAt, own);

  ErrorHandler late;
  // Once an init has run, a later one with a real handler still leaves the library's own active.
  PTL01_INIT(&late, nullptr);
  EXPECT_EQ(activeErrorHandler(), own);
}

TEST_F(LibraryFrameTest, KillActsOnceWhetherOrNotInitRan) {
  int ended = 0;
  // Only the second hook is given, and it counts calls. A PTL01_KILL before any init still calls
  // it; after a later PTL01_INIT, a second PTL01_KILL does not call it again, so the count stays
  // at 1.
  setTranslatorHooks(nullptr, [&] { ++ended; });
  PTL01_KILL();
  EXPECT_EQ(ended, 1);

  ErrorHandler errors;
  PTL01_INIT(&errors, nullptr);
  EXPECT_EQ(activeErrorHandler(), &errors);
  PTL01_KILL();
  EXPECT_EQ(ended, 1);
}

struct LanguageCase {
  SHORT language;
  const char* a90;
  const char* t90;
  const char* help;
  const char* languageFile;
};

TEST_F(LibraryFrameTest, ControlFilesFollowTheLanguage) {
  // Languages 0, 1 and 3 all give the same e-suffixed files, help file and Eng.Irf; only 2 gives
  // the a-suffixed ones. OV90 and W01 do not depend on the language, and W01 carries no directory.
  const LanguageCase cases[] = {
      {0, "/FLA90e", "/FLT90e", "/Pastrel.Hlp", "Eng.Irf"},
      {1, "/FLA90e", "/FLT90e", "/Pastrel.Hlp", "Eng.Irf"},
      {2, "/FLA90a", "/FLT90a", "/Velmorn.Hlp", "Afrik.Irf"},
      {3, "/FLA90e", "/FLT90e", "/Pastrel.Hlp", "Eng.Irf"},
  };
  const std::string dir = m_dir.string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    setProgram(dir, c.language);
    SETCONTROLFILES();
    Globals g = globals().snapshot();
    EXPECT_EQ(g.A90.str(), dir + c.a90);
    EXPECT_EQ(g.T90.str(), dir + c.t90);
    EXPECT_EQ(g.OV90.str(), dir + "/OVS90");
    EXPECT_EQ(g.W01.str(), "FLW01");
    EXPECT_EQ(g.HELPFILE.str(), dir + c.help);

    IniFile secwin(dir + "/Secwin.Ini");
    // The section must hold exactly these three keys, in this order.
    EXPECT_EQ(secwin.keys("SecWin"),
              (std::vector<std::string>{"Path", "LanguageFile", "LanguagePath"}));
    EXPECT_EQ(secwin.get("SecWin", "Path"), "HERE");
    EXPECT_EQ(secwin.get("SecWin", "LanguageFile"), c.languageFile);
    EXPECT_EQ(secwin.get("SecWin", "LanguagePath"), "HERE");
  }
}

TEST_F(LibraryFrameTest, ControlFilesIgnoreTrailingSpacesAndKeepLongDirectoriesWhole) {
  // The spaces after the directory are dropped before the names are built, and Secwin.Ini is
  // written into the unpadded directory.
  std::string padded = m_dir.string() + "   ";
  setProgram(padded, 0);
  SETCONTROLFILES();
  EXPECT_EQ(globals().snapshot().A90.str(), m_dir.string() + "/FLA90e");
  EXPECT_TRUE(fs::exists(m_dir / "Secwin.Ini"));

  // Three 60-character levels push the path past 128 characters, as the ASSERT_GT confirms, so the
  // checks show the whole path reaching A90, HELPFILE and the ini file with nothing cut off.
  fs::path deep = m_dir / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
  fs::create_directories(deep);
  ASSERT_GT(deep.string().size(), 128u);
  setProgram(deep.string(), 2);
  SETCONTROLFILES();
  Globals g = globals().snapshot();
  EXPECT_EQ(g.A90.str(), deep.string() + "/FLA90a");
  EXPECT_EQ(g.HELPFILE.str(), deep.string() + "/Velmorn.Hlp");
  EXPECT_EQ(IniFile((deep / "Secwin.Ini").string()).get("SecWin", "LanguageFile"), "Afrik.Irf");
}

TEST_F(LibraryFrameTest, ControlFilesRewriteTheSettingsOnlyWhenAValueChanges) {
  const std::string secwin = (m_dir / "Secwin.Ini").string();
  // Returns the inode of Secwin.Ini, or 0 when stat fails. The second call has the same inputs, so
  // an equal inode shows the file was not replaced by a new one.
  auto inode = [&] {
    struct stat st {};
    return ::stat(secwin.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  setProgram(m_dir.string(), 0);
  SETCONTROLFILES();
  const ino_t written = inode();
  SETCONTROLFILES();
  EXPECT_EQ(inode(), written);
}

TEST_F(LibraryFrameTest, AnUnwritableSettingsFileStillSetsTheVariables) {
  const std::string missing = (m_dir / "not-there").string();
  // The directory does not exist, yet the global names are still set, and SETCONTROLFILES does not
  // create the directory to write Secwin.Ini.
  setProgram(missing, 2);
  SETCONTROLFILES();
  EXPECT_EQ(globals().snapshot().T90.str(), missing + "/FLT90a");
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(LibraryFrameTest, GetFromAnEmptyQueueKeepsTheBufferAndStillRestoresAppNum2) {
  globals().update([](Globals& g) {
    g.APPNUM = 41;
    g.APPNUM2 = 5;
    g.APPNUMV2 = 9;
  });
  // An empty queue leaves APPNUM at 41 but still moves APPNUMV2 into APPNUM2.
  qGet();
  Globals g = globals().snapshot();
  EXPECT_EQ(g.APPNUM, 41);
  EXPECT_EQ(g.APPNUM2, 9);
  qDelete();
  EXPECT_TRUE(globals().snapshot().AppNumQueue.empty());
}

TEST_F(LibraryFrameTest, QueueAddsInFrontAndDeletesTheCurrentEntryOnce) {
  auto add = [](LONG appNum, LONG appNum2) {
    globals().update([&](Globals& g) {
      g.APPNUM = appNum;
      g.APPNUM2 = appNum2;
    });
    qAdd();
  };
  add(100, 1);
  add(200, 2);
  Globals g = globals().snapshot();
  // The later add is at the front, and APPNUMV2 holds the APPNUM2 of the last add.
  EXPECT_EQ(g.AppNumQueue, (std::vector<LONG>{200, 100}));
  EXPECT_EQ(g.APPNUMV2, 2);

  globals().update([](Globals& g) {
    g.APPNUM = 0;
    g.APPNUM2 = 0;
  });
  qGet();
  g = globals().snapshot();
  EXPECT_EQ(g.APPNUM, 200);
  EXPECT_EQ(g.APPNUM2, 2);

  qDelete();
  qDelete(); // nothing is current after a delete
  EXPECT_EQ(globals().snapshot().AppNumQueue, (std::vector<LONG>{100}));
  // With 200 gone, qGet makes 100 current so that the next delete can remove it.
  qGet();
  qDelete();
  EXPECT_TRUE(globals().snapshot().AppNumQueue.empty());
}

TEST_F(LibraryFrameTest, SendEmailSaysItIsNotDefinedAndCancels) {
  ScriptedUserPort port;
  // The active handler's messages go to the scripted port, which records each one in shown.
  activeErrorHandler()->setUserPort(&port);
  Session session;
  SENDEMAIL(session);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Procedure not defined");
  EXPECT_EQ(port.shown[0].text, "The Procedure SendEmail has not been defined.");
  EXPECT_EQ(session.GLOBALRESPONSE, 2);
}

} // namespace
} // namespace ptl
