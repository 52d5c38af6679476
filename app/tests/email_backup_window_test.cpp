#include "app/email_backup_window.h"
#include "app_test_support.h"
#include "data/dictionary.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/process.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ptl;
using ptl::test::click;
using ptl::test::screenshot;
using ptl::test::whenModal;
namespace fs = std::filesystem;

TEST(EmailBackupWindow, SendPacksBehindTheBusyWindowAndClosesOnceHandedOff) {
  // Sending needs both programs on the path; without them the test skips rather than fails.
  if (findProgram("zip").empty() || findProgram("unzip").empty())
    GTEST_SKIP() << "zip and unzip are needed";
  // Resetting both here and at the end keeps library state from leaking between tests.
  resetForTests();
  loadLibrary();
  test::TempDir dir{"ptl-email-ui"};
  fs::path data = dir / "data";
  fs::create_directories(data);
  fs::create_directories(dir / "work");
  ScriptedUserPort port;
  Session session{&port};
  session.dataDir = data.string();
  {
    auto& file = session.access<FLW90>();
    ASSERT_EQ(file.primeRecord(), Level::Benign);
    ASSERT_EQ(file.insert(), Level::Benign);
  }
  fs::path mailer = dir / "mailer";
  // The script writes one argument per line, so the args file shows exactly how the mailer was
  // called (seven lines expected below).
  std::ofstream(mailer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args").string()
                        << "'\n";
  // Without execute permission the script could not be run as the mailer.
  fs::permissions(mailer, fs::perms::owner_all);
  EmailBackupTools tools;
  tools.mail = mailer.string();
  tools.workRoot = (dir / "work").string();

  EmailBackupWindow w(session, tools);
  w.open(nullptr);
  // The window lives on the stack, so it must survive being closed by the send for outcome() to be
  // read afterwards.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  auto* text = w.findChild<QPlainTextEdit*>("?EmailText");
  auto* to = w.findChild<QLineEdit*>("?EmailAddress");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(to, nullptr);
  EXPECT_TRUE(to->text().isEmpty());
  EXPECT_EQ(to->maxLength(), 254);
  QTest::keyClicks(text, "March back-up");
  QTest::keyClicks(to, "vet@example.com");
  screenshot(&w, "app_email_backup");

  int busyWindows = 0;
  QString busyText;
  std::function<void(QWidget*)> seeBusy = [&](QWidget* b) {
    // Only the first busy window is recorded.
    if (++busyWindows == 1) {
      busyText = b->findChild<QLabel*>("?BusyText")->text();
      screenshot(b, "app_backup_restore_busy");
    }
  };
  // The hook stays active while `busy` lives, so it must cover the click.
  auto busy = whenModal("fcBackupRestore", seeBusy);
  click(&w, "?SendEmail");
  EXPECT_EQ(busyText, "System busy ...... please wait");
  ASSERT_TRUE(w.outcome().has_value());
  EXPECT_EQ(*w.outcome(), EmailBackupOutcome::HandedOff);
  EXPECT_FALSE(w.isVisible()) << "the window closes once the mail client has the message";
  std::ifstream args(dir / "args");
  std::vector<std::string> got;
  for (std::string line; std::getline(args, line);)
    got.push_back(line);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[3], "March back-up");
  EXPECT_EQ(got[6], "vet@example.com");
  EmailBackup::removeHandedOffArchives();
  resetForTests();
}

TEST(EmailBackupWindow, TheBusyWindowReturnsTheCommandsExitCode) {
  Session session;
  test::TempDir dir{"ptl-busy"};
  struct Case {
    std::vector<std::string> command;
    SHORT code;
  } cases[] = {{{"/bin/sh", "-c", "exit 0"}, 0},
               {{"/bin/sh", "-c", "exit 7"}, 7},
               {{(dir / "missing").string()}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.front());
    EXPECT_EQ(fcBackupRestore(session, c.command, dir.str()), c.code);
  }
}
