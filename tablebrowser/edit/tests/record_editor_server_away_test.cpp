// The record editor on a data set whose server goes away while the form is open: Save cannot
// write, which is told once, as that, and not again as changes not saved. Runs beside a test
// server only.

#include "tablebrowser/edit/record_editor.h"

#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"
#include "tablebrowser/edit/tests/edit_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace ptl;

namespace {

class RecordEditorServerAwayTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    server = test::OwnServer::shared(&why);
    if (!server)
      GTEST_SKIP() << why;
    server->start();
    s = newSession();
    std::string schema = std::string("editor_away_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(s->dataDir, server->store(schema)));
    auto& c = s->access<FLC10>();
    c.record.clear();
    c.record.CampCode = "K1";
    c.record.CampDesc = "Camp K1";
    ASSERT_EQ(c.insert(), Level::Benign);
  }
  void TearDown() override {
    if (server)
      server->start();
    s.reset();
    DataFolderTest::TearDown();
  }

  test::OwnServer* server = nullptr;
  std::string why;
  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(RecordEditorServerAwayTest, ASaveWithTheServerAwayIsToldOnceAsThat) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  editor.INIT(camps, FLC10::CampCodeKey, "Camps");
  editor.RUNFORM = [&](RecordEditForm& form) -> BYTE {
    EXPECT_TRUE(form.setValue(1, "Renamed"));
    // The server goes away while the form is open; the user presses Save.
    EXPECT_TRUE(server->stop());
    errors.newAction();
    port.shown.clear();
    // Save with the form open: not written, the form kept with what was typed; then Cancel.
    form.confirmSave = false;
    EXPECT_FALSE(form.save(&port).has_value());
    EXPECT_TRUE(form.cancel(nullptr));
    return kEditNothing;
  };
  camps.record.clear();
  camps.record.CampCode = "K1";
  EXPECT_EQ(editor.EDIT(0), 0);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos) << port.shown[0].text;

  // Back, nothing of the save landed.
  ASSERT_TRUE(server->start());
  auto& stored = s->access<FLC10>();
  stored.record.clear();
  stored.record.CampCode = "K1";
  ASSERT_EQ(stored.fetch(FLC10::CampCodeKey), Level::Benign);
  EXPECT_EQ(stored.record.CampDesc.str(), "Camp K1");
}
