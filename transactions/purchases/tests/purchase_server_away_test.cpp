// The purchase form on a data set whose server goes away while it is open: a code typed cannot be
// looked up, which is told once, as that, and opens no list to choose from as if the code were
// not on file. Runs beside a test server only.

#include "transactions/posting/posting_mode.h"
#include "transactions/purchases/purchase_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/framework/procedure_registry.h"
#include "platform/records/server_store.h"
#include "platform/records/testing/own_server.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace ptl;

namespace {

class PurchaseServerAwayTest : public test::DataSetTest {
protected:
  PurchaseServerAwayTest() : DataSetTest("ptl-purchase-away") {}

  void SetUp() override {
    DataSetTest::SetUp();
    own = test::OwnServer::shared(&why);
    if (!own)
      GTEST_SKIP() << why;
    own->start();
    std::string schema = std::string("purchase_away_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(recordServerStore(session.dataDir, own->store(schema)));
    auto& a = session.access<FLA10>();
    a.record.clear();
    a.record.AccCode = "P100";
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  void TearDown() override {
    if (own)
      own->start();
    DataSetTest::TearDown();
  }

  test::OwnServer* own = nullptr;
  std::string why;
};

} // namespace

TEST_F(PurchaseServerAwayTest, ACodeThatCannotBeReadIsToldOnceAndOpensNoList) {
  int listed = 0; // the accounts list opened to choose from
  ScopedProcedure accounts(services.procedures(), "ACCOUNTS", [&](Session& s) {
    ++listed;
    s.GLOBALRESPONSE = RequestCancelled;
  });
  setAddOrChange(PostingMode::Add);
  session.GLOBALREQUEST = InsertRecord;
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  QTimer::singleShot(0, [&] {
    auto* account = raw->findChild<QLineEdit*>("?B10:AccCode");
    if (!account) {
      ADD_FAILURE() << "no account entry";
      raw->cancelButton()->click();
      return;
    }
    // A code not on file opens the list as the entry is left.
    test::DataSetTest::typeInto(*raw, "?B10:AccCode", "P9");
    QTest::keyClick(account, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(listed, 1);

    EXPECT_TRUE(own->stop());
    errors.newAction();
    port.shown.clear();
    listed = 0;
    test::DataSetTest::typeInto(*raw, "?B10:AccCode", "P100");
    QTest::keyClick(account, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(listed, 0) << "a code that could not be read opened the list";
    EXPECT_EQ(port.shown.size(), 1u) << "told once";
    if (!port.shown.empty()) {
      EXPECT_NE(port.shown[0].text.find("cannot be reached"), std::string::npos)
          << port.shown[0].text;
      EXPECT_EQ(port.shown[0].text.find("not on file"), std::string::npos) << port.shown[0].text;
    }
    EXPECT_EQ(account->text(), "P100");
    EXPECT_TRUE(own->start());
    raw->cancelButton()->click();
  });
  form->run();
  EXPECT_EQ(listed, 0);
}
