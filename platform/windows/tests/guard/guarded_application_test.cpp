// The last guard at the event loop, in a program whose application object is the guard itself
// (its own main: the other window tests run under a plain QApplication).

#include "platform/base/user_language.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/guarded_application.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

using namespace ptl;

namespace {

ScriptedUserPort* g_port = nullptr;

// Runs the events posted so far, and those they post.
void runEvents() {
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

class GuardedApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(g_port, nullptr);
    g_port->shown.clear();
    g_port->whileShown = nullptr;
    tellUserLanguage(kEnglish);
  }
  void TearDown() override { tellUserLanguage(kEnglish); }
};

} // namespace

TEST_F(GuardedApplicationTest, AButtonWhoseSlotThrowsIsToldOnceAndTheProgramGoesOn) {
  QPushButton ok("OK");
  int pressed = 0;
  QObject::connect(&ok, &QPushButton::clicked, [&] {
    ++pressed;
    if (pressed == 1)
      throw std::overflow_error("the value 150000 does not fit 7 digits with 2 places");
  });
  ok.show();
  QTest::mouseClick(&ok, Qt::LeftButton);
  ASSERT_EQ(g_port->shown.size(), 1u);
  EXPECT_EQ(g_port->shown[0].text, GuardedApplication::lostActionText());
  EXPECT_NE(g_port->shown[0].text.find("nothing of it has been saved"), std::string::npos);
  EXPECT_EQ(g_port->shown[0].icon, Icon::Exclamation);

  // The window still answers.
  QTest::mouseClick(&ok, Qt::LeftButton);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(g_port->shown.size(), 1u);
}

TEST_F(GuardedApplicationTest, ThrowsWhileTheMessageIsUpAreNotToldOverIt) {
  bool later = false;
  // The message box runs events of its own: one that throws again is not told a second time.
  g_port->whileShown = [](const ScriptedUserPort::Shown&) {
    QTimer::singleShot(0, [] { throw 42; });
    runEvents();
  };
  QTimer::singleShot(0, [] { throw std::runtime_error("first"); });
  QTimer::singleShot(0, [&] { later = true; });
  runEvents();
  EXPECT_EQ(g_port->shown.size(), 1u);
  EXPECT_TRUE(later) << "the events after the throw still ran";

  // Told again for the next action, in the user's language.
  g_port->whileShown = nullptr;
  tellUserLanguage(kAfrikaans);
  QTimer::singleShot(0, [] { throw std::logic_error("second"); });
  runEvents();
  ASSERT_EQ(g_port->shown.size(), 2u);
  EXPECT_NE(g_port->shown[1].text.find("niks daarvan is gestoor nie"), std::string::npos);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  if (listing)
    return RUN_ALL_TESTS();
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  ScriptedUserPort port;
  g_port = &port;
  GuardedApplication app(argc, argv, &port);
  return RUN_ALL_TESTS();
}
