/*
 * Gives the rations tests a shared fixture. Helpers write feeds, rations and lines straight to the
 * files, read rations and lines back by key, and open and drive a ration's composition window the
 * way the rations list does. Every test starts from the same three feeds and one ration.
 */
#pragma once
// The rations tests' data set: feeds, rations and their lines written straight to the files, and
// a ration's composition worked as the user would.

#include "masters/tables/rations_windows.h"
#include "masters/tests/masters_test.h"

#include <QLabel>
#include <QPushButton>

namespace ptl::test {

// Parses and dereferences without a check, so only literals known to parse belong here.
inline Number num(const char* text) {
  return *Number::parse(text);
}

class RationsTest : public test::WindowTest<> {
protected:
  RationsTest() : WindowTest("ptl-rations") {}

  // Each test starts with F1, F2 and F3 at 2500, 1200 and 8000 per ton, and with GROW having no
  // lines and a cost per ton of 999.00 that costing is expected to overwrite.
  void SetUp() override {
    WindowTest::SetUp();
    addFeed("F1", "Maize meal", "2500.00");
    addFeed("F2", "Lucerne hay", "1200.00");
    addFeed("F3", "Protein lick", "8000.00");
    addRation("GROW", "Grower mix", "999.00");
  }

  void addFeed(const char* code, const char* desc, const char* cost) {
    auto& f = session.access<FLF01>();
    f.record.clear();
    f.record.FeedCode = code;
    f.record.Description = desc;
    f.record.FeedCost = num(cost);
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  void addRation(const char* code, const char* desc, const char* costPerTon) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    r.record.Description = desc;
    r.record.RationCostPerTon = num(costPerTon);
    ASSERT_EQ(r.insert(), Level::Benign);
  }
  void addLine(const char* ration, const char* feed, const char* perc, const char* cost) {
    auto& l = session.access<FLF03>();
    l.record.clear();
    l.record.RationCode = ration;
    l.record.FeedCode = feed;
    l.record.FeedPerc = num(perc);
    l.record.FeedCost = num(cost);
    ASSERT_EQ(l.insert(), Level::Benign);
  }
  // Fetches through the file's record buffer and returns a copy; a missing ration fails the test,
  // but the cleared record is still returned.
  FLF02 ration(const char* code) {
    auto& r = session.access<FLF02>();
    r.record.clear();
    r.record.RationCode = code;
    EXPECT_EQ(r.fetch(FLF02::RationCodeKey), Level::Benign) << code;
    return r.record;
  }
  FLF03 line(const char* ration, const char* feed) {
    auto& l = session.access<FLF03>();
    l.record.clear();
    l.record.RationCode = ration;
    l.record.FeedCode = feed;
    // Ration and feed are both set before fetching, so the line found is that pair's.
    EXPECT_EQ(l.fetch(FLF03::RationCodeKey), Level::Benign) << ration << "/" << feed;
    return l.record;
  }

  // The composition of a ration, opened as the rations list opens it.
  BrowseWindow& compose(
      const char* code, Procedure pick = [](Session& s) { s.GLOBALRESPONSE = RequestCancelled; }) {
    // The composition reads its ration from the FLF02 buffer, so the ration is fetched into it
    // first; the default pick cancels any feed lookup.
    session.buffer<FLF02>() = ration(code);
    return open(makeRationCompositionWindow(session, std::move(pick)));
  }
  // Types the feed code and percentage; last is the key that leaves the percentage cell.
  void addLineInWindow(const char* feed, const char* perc, Qt::Key last = Qt::Key_Tab) {
    window->findChild<QPushButton*>("?Insert")->click();
    typeRow({feed, perc}, last);
  }
  std::string total(const char* name) {
    // The label as shown, trimmed, so totals carry their formatting, e.g. 2,450.00.
    return window->findChild<QLabel*>(name)->text().trimmed().toStdString();
  }
  bool insertEnabled() { return window->findChild<QPushButton*>("?Insert")->isEnabled(); }
};

} // namespace ptl::test
