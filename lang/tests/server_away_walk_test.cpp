// Every window of the program opened while the data set's server is stopped, as the language
// walk opens them: every procedure known by name with and without the insert request, the
// reports, the windows that open only part-way through others' work, and from each window that
// opens what its list's Insert and Change and each of its buttons open. Nothing ends the program,
// and each step, one action of the user's, tells at most one message, which says in words what
// cannot be reached. Runs beside a test server only (scripts/with_postgres.sh).

#include "lang/window_walk.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/records/testing/own_server.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace ptl {
namespace {

TEST(ServerAwayWalk, NoWindowOpenedWhileTheServerIsAwayEndsTheProgramOrTellsTwice) {
  std::string why;
  test::OwnServer* server = test::OwnServer::shared(&why);
  if (!server)
    GTEST_SKIP() << why;
  server->start(); // running, whatever an earlier test left it as
  test::TempDir dir{"ptl-away-walk"};
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.server = server->store("away_walk");
  WindowWalk walk(settings);
  // What each step told, by the step. A report runs on a thread of its own while the walk goes
  // on pressing its windows' buttons: what it tells is kept apart, as the walk cannot tell which
  // of its steps it belongs to.
  std::map<std::string, std::vector<std::string>> told;
  const std::thread::id windows = std::this_thread::get_id();
  walk.port.whileShown = [&](const ScriptedUserPort::Shown& shown) {
    const std::string step =
        std::this_thread::get_id() == windows ? walk.current() : "a report's run";
    told[step].push_back(shown.caption + ": " + shown.text);
  };
  ASSERT_TRUE(walk.start()) << (walk.problems().empty() ? "" : walk.problems().front());
  EXPECT_TRUE(told.empty()) << told.begin()->first << ": " << told.begin()->second.front();
  told.clear();

  ASSERT_TRUE(server->stop());
  walk.walkAll();
  walk.finish();
  ASSERT_TRUE(server->start());

  int away = 0;
  for (const auto& [step, texts] : told) {
    std::string all;
    for (const std::string& text : texts) {
      all += "\n  " + text;
      away += text.find("cannot be reached") != std::string::npos;
      // The server is named in words, never by the socket libpq tried.
      EXPECT_EQ(text.find("socket"), std::string::npos) << step << ":" << all;
    }
    if (step != "a report's run") {
      EXPECT_LE(texts.size(), 1u) << step << ":" << all;
    }
  }
  EXPECT_GT(away, 0) << "the steps were told the server cannot be reached";
  for (const std::string& problem : walk.problems())
    ADD_FAILURE() << problem;
}

} // namespace
} // namespace ptl
