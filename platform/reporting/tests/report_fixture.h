/*
 * Test scaffolding for the report engine. Each ReportTest pins the default locale to British
 * English for its lifetime and restores the caller's afterwards. Its session keeps its data in a
 * fresh temporary directory and sends errors through a scripted user port. The helpers fill one
 * record at a time and insert it. describe turns a printed report into plain strings that tests
 * can compare.
 */
#pragma once
// Small data files and a session over a temporary data set, for the report engine's tests.

#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/reporting/report_model.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

namespace rtest {

// Field lists are X-macros: each entry gives the field's name, its type, its display picture and
// an empty last text, and PTL_DECLARE_RECORD expands them into a record type.
#define RDEPOT_FIELDS(F)                                                                           \
  F(Code, ::ptl::String<3>, "@s3", "")                                                             \
  F(Desc, ::ptl::String<20>, "@s20", "")
#define RDEPOT_KEYS(K) K(CodeKey, "RD:CodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, Code)
PTL_DECLARE_RECORD(RDEPOT, RDEPOT_FIELDS, RDEPOT_KEYS)

// A line per lot and day; the quantity is a small decimal (at most 99999.99), the count a byte.
#define RLINE_FIELDS(F)                                                                            \
  F(Depot, ::ptl::String<3>, "@s3", "")                                                            \
  F(Lot, ::ptl::String<8>, "@s8", "")                                                              \
  F(Date, ::ptl::LONG, "@d6", "", ::ptl::FieldUse::Date)                                           \
  F(Code, ::ptl::BYTE, "@n3", "")                                                                  \
  F(Qty, PTL_DEC(4, 2), "@n9.2", "")                                                               \
  F(Amount, PTL_DEC(7, 2), "@n-15.2", "")
#define RLINE_KEYS(K) K(DepotKey, "RL:DepotKey", ::ptl::KeyDup, Depot, Lot, Date)
PTL_DECLARE_RECORD(RLINE, RLINE_FIELDS, RLINE_KEYS)

#define RKIT_FIELDS(F)                                                                             \
  F(Code, ::ptl::String<4>, "@s4", "")                                                             \
  F(Desc, ::ptl::String<20>, "@s20", "")                                                           \
  F(Cost, PTL_DEC(7, 2), "@n15.2", "")
#define RKIT_KEYS(K) K(CodeKey, "RK:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(RKIT, RKIT_FIELDS, RKIT_KEYS)

#define RPART_FIELDS(F)                                                                            \
  F(Kit, ::ptl::String<4>, "@s4", "")                                                              \
  F(Item, ::ptl::String<4>, "@s4", "")                                                             \
  F(Qty, PTL_DEC(5, 2), "@n10.2", "")
#define RPART_KEYS(K) K(KitKey, "RP:KitKey", ::ptl::KeyDup, Kit, Item)
PTL_DECLARE_RECORD(RPART, RPART_FIELDS, RPART_KEYS)

#define RITEM_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<4>, "@s4", "")                                                             \
  F(Desc, ::ptl::String<20>, "@s20", "")
#define RITEM_KEYS(K) K(CodeKey, "RI:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(RITEM, RITEM_FIELDS, RITEM_KEYS)

class ReportTest : public ::testing::Test {
protected:
  // The locale member is initialised before this body runs, so it holds the caller's default from
  // before the change below.
  ReportTest() : locale(QLocale()) {
    // Dates through "d17" follow the locale: tests pin one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The session gets its data directory and error handler here, before any test body opens a
    // file through it.
    errors.setUserPort(&port);
    session.dataDir = dir.str();
    session.errors = &errors;
  }
  ~ReportTest() override { QLocale::setDefault(locale); }

  void depot(const char* code, const char* desc) {
    auto& f = session.access<RDEPOT>();
    // Clearing first means fields the caller doesn't set are blank instead of left over from the
    // previous insert.
    f.record.clear();
    f.record.Code = code;
    f.record.Desc = desc;
    // A failed ASSERT inside a helper returns only from the helper, so the test itself goes on
    // running.
    ASSERT_EQ(f.insert(), ptl::Level::Benign);
  }
  // day is a day of March 2024; qty and amount are in hundredths, so amount 1000 is stored as
  // 10.00; code defaults to 9 and is narrowed to a byte.
  void line(const char* depot, const char* lot, int day, int qty, int amount = 0, int code = 9) {
    auto& f = session.access<RLINE>();
    f.record.clear();
    f.record.Depot = depot;
    f.record.Lot = lot;
    f.record.Date = ptl::dateFromYmd(2024, 3, day);
    f.record.Code = static_cast<ptl::BYTE>(code);
    f.record.Qty = ptl::Number::scaled(qty, 2);
    f.record.Amount = ptl::Number::scaled(amount, 2);
    ASSERT_EQ(f.insert(), ptl::Level::Benign);
  }
  // fill receives the record buffer to set any fields of R before the insert.
  template <class R, class Fill> void add(Fill fill) {
    auto& f = session.access<R>();
    f.record.clear();
    fill(f.record);
    ASSERT_EQ(f.insert(), ptl::Level::Benign);
  }

  QLocale locale;
  ptl::test::TempDir dir{"ptl-report"};
  ptl::ScriptedUserPort port;
  ptl::ErrorHandler errors;
  // Members are built in declaration order, so port and errors exist before session takes the
  // port's address.
  ptl::Session session{&port};
};

// A printed band as one line of text: its name, its column when it stands beside others, and the
// texts of its cells, trimmed.
inline std::string describe(const ptl::reporting::PrintedBand& b) {
  // For example, band "Detail" at column 2 with cells "  A " and "5" gives "Detail+2 |A |5".
  std::string s = b.band->name();
  if (b.column > 0)
    s += "+" + std::to_string(b.column);
  for (const auto& c : b.cells) {
    std::string t(c.text);
    // An all-blank cell trims to empty: find_first_not_of returns npos, so the whole text is
    // erased, and the second erase then starts at npos + 1, which is 0.
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    s += " |" + t;
  }
  return s;
}

// One string per printed band, in the model's order, ready to compare against an expected list.
inline std::vector<std::string> describe(const ptl::reporting::ReportModel& m) {
  std::vector<std::string> out;
  for (const auto& b : m.bands)
    out.push_back(describe(b));
  return out;
}

} // namespace rtest
