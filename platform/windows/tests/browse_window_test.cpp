#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/store_edits.h"
#include "platform/windows/record_list.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/tests/window_bench.h"
#include "platform/windows/window_services.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ptl;

namespace bwtest {
#define TBROWSE_FIELDS(F)                                                                          \
  F(Code, ::ptl::String<3>, "@s3", "The code")                                                     \
  F(Amount, ::ptl::LONG, "@n6", "The amount")
#define TBROWSE_KEYS(K) K(CodeKey, "TB:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TBROWSE, TBROWSE_FIELDS, TBROWSE_KEYS)
PTL_DEFINE_RECORD(TBROWSE, TBROWSE_FIELDS, TBROWSE_KEYS, {.label = "TBROWSE", .prefix = "TB"})

// The same file without its amount.
#define TBROWSEN_FIELDS(F) F(Code, ::ptl::String<3>, "@s3", "The code")
#define TBROWSEN_KEYS(K)
PTL_DECLARE_RECORD(TBROWSEN, TBROWSEN_FIELDS, TBROWSEN_KEYS)
PTL_DEFINE_RECORD(TBROWSEN, TBROWSEN_FIELDS, TBROWSEN_KEYS, {.label = "TBROWSEN", .prefix = "TBN"})
} // namespace bwtest

using bwtest::TBROWSE;

// The totals of a list come from a walk over its whole view: a walk that cannot read the view to
// its end says so, and tells its caller the totals are not whole.
TEST(BrowseWindow, AWalkOverTheViewThatCannotReadItSaysSo) {
  test::WindowBench bench("ptl-browse");
  {
    Session s(&bench.port);
    bench.attach(s);
    auto& f = s.access<TBROWSE>();
    for (const char* code : {"A", "B"}) {
      f.record.clear();
      f.record.Code = code;
      f.record.Amount = 5;
      ASSERT_EQ(f.insert(), Level::Benign);
    }
    ListColumn code;
    code.header = "Code";
    code.field = 0;
    BrowseWindow w(s, WindowIdentity{"BrowseTest", "Browse Test", "QuickWindow", "PTLTEST", ""}, f,
                   {code}, {tabOrder("", TBROWSE::CodeKey, LocatorKind::None, -1)});
    long total = 0;
    auto add = [&](const void* r) { total += static_cast<const TBROWSE*>(r)->Amount; };
    EXPECT_TRUE(w.forEachInView(add));
    EXPECT_EQ(total, 10);

    auto store = Database::open(bench.dir.str());
    Table converted(store, bwtest::TBROWSEN::desc(), "TBROWSE");
    ASSERT_TRUE(converted.upgrade());
    EXPECT_FALSE(w.forEachInView(add));
    ASSERT_FALSE(bench.port.shown.empty());
    EXPECT_EQ(bench.port.shown.back().caption, "Record Retrieval Error");
  }
}

// A list whose table cannot be read (a column renamed behind the program's back) tells the
// failure, once until it reads again, rather than show an empty list as if the file held no
// records.
TEST(BrowseWindow, AListThatCannotBeReadSaysSoRatherThanShowingNoRows) {
  test::WindowBench bench("ptl-browse");
  Session s(&bench.port);
  bench.attach(s);
  auto& f = s.access<TBROWSE>();
  for (const char* code : {"A", "B"}) {
    f.record.clear();
    f.record.Code = code;
    f.record.Amount = 5;
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  SortOrder order;
  order.key = TBROWSE::CodeKey;
  const std::vector<ListColumn> columns{{"Code", "@s3", 0, 20, Qt::AlignLeft, {}}};
  auto store = Database::open(bench.dir.str());
  ASSERT_TRUE(test::renameColumn(*store, "TBROWSE", "Amount", "Sum"));
  bench.port.shown.clear();
  {
    // A list opened now.
    RecordListModel model(f, columns);
    model.setOrder(order);
    model.reload();
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(bench.port.shown.size(), 1u);
    EXPECT_EQ(bench.port.shown[0].caption, "Record Retrieval Error");
    EXPECT_NE(bench.port.shown[0].text.find("TBROWSE"), std::string::npos)
        << bench.port.shown[0].text;
    model.reload();
    EXPECT_EQ(bench.port.shown.size(), 1u) << "told once";
    // Put right, it reads its rows; broken again, it tells again.
    ASSERT_TRUE(test::renameColumn(*store, "TBROWSE", "Sum", "Amount"));
    model.reload();
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_TRUE(test::renameColumn(*store, "TBROWSE", "Amount", "Sum"));
    TBROWSE key;
    key.clear();
    key.Code = "B";
    model.reloadAt(&key);
    EXPECT_EQ(bench.port.shown.size(), 2u);
  }
}
