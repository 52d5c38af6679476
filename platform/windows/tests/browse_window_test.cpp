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

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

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

// A list sorted by a column is read again from its top over the range its tab gives now (the
// window's choice of range changed): it keeps the column's sort, and reads its rows once.
TEST(BrowseWindow, ASortedListReadFromTheTopTakesTheNewRangeInOneReading) {
  test::WindowBench bench("ptl-browse");
  Session s(&bench.port);
  bench.attach(s);
  auto& f = s.access<TBROWSE>();
  for (auto [code, amount] : {std::pair{"A", 5}, {"B", 3}, {"C", 1}, {"D", 0}}) {
    f.record.clear();
    f.record.Code = code;
    f.record.Amount = amount;
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  std::string upTo = "B";
  BrowseOrder tab = tabOrder("", TBROWSE::CodeKey, LocatorKind::None, -1);
  tab.order.rangeComponents = 1;
  tab.order.range = [&upTo](void* low, void* high) {
    static_cast<TBROWSE*>(low)->Code = "A";
    static_cast<TBROWSE*>(high)->Code = upTo;
  };
  const std::vector<ListColumn> columns{{"Code", "@s3", 0, 20, Qt::AlignLeft, {}},
                                        {"Amount", "@n6", 1, 20, Qt::AlignRight, {}}};
  BrowseWindow w(s, WindowIdentity{"BrowseTest", "Browse Test", "QuickWindow", "PTLTEST", ""}, f,
                 columns, {tab});
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  const auto codes = [&w] {
    std::string out;
    for (int row = 0; row < w.model()->rowCount(); ++row)
      out += static_cast<const TBROWSE*>(w.model()->record(row))->Code.str();
    return out;
  };
  emit w.list()->horizontalHeader()->sectionClicked(1);
  ASSERT_EQ(codes(), "BA");

  upTo = "C";
  QSignalSpy readings(w.model(), &QAbstractItemModel::modelReset);
  w.readFromTop();
  EXPECT_EQ(codes(), "CBA");
  EXPECT_EQ(readings.count(), 1);
  EXPECT_TRUE(w.list()->horizontalHeader()->isSortIndicatorShown());
  EXPECT_EQ(w.list()->horizontalHeader()->sortIndicatorSection(), 1);
}
