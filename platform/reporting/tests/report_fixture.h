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

#define RCAMP_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<3>, "@s3", "")                                                             \
  F(Desc, ::ptl::String<20>, "@s20", "")
#define RCAMP_KEYS(K) K(CodeKey, "RC:CodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, Code)
PTL_DECLARE_RECORD(RCAMP, RCAMP_FIELDS, RCAMP_KEYS)

// A line per animal and day; the mass is a small decimal (at most 99999.99), the count a byte.
#define RLINE_FIELDS(F)                                                                            \
  F(Camp, ::ptl::String<3>, "@s3", "")                                                             \
  F(Animal, ::ptl::String<8>, "@s8", "")                                                           \
  F(Date, ::ptl::LONG, "@d6", "", ::ptl::FieldUse::Date)                                           \
  F(Code, ::ptl::BYTE, "@n3", "")                                                                  \
  F(Mass, PTL_DEC(4, 2), "@n9.2", "")                                                              \
  F(Amount, PTL_DEC(7, 2), "@n-15.2", "")
#define RLINE_KEYS(K) K(CampKey, "RL:CampKey", ::ptl::KeyDup, Camp, Animal, Date)
PTL_DECLARE_RECORD(RLINE, RLINE_FIELDS, RLINE_KEYS)

#define RMIX_FIELDS(F)                                                                             \
  F(Code, ::ptl::String<4>, "@s4", "")                                                             \
  F(Desc, ::ptl::String<20>, "@s20", "")                                                           \
  F(Cost, PTL_DEC(7, 2), "@n15.2", "")
#define RMIX_KEYS(K) K(CodeKey, "RM:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(RMIX, RMIX_FIELDS, RMIX_KEYS)

#define RPART_FIELDS(F)                                                                            \
  F(Mix, ::ptl::String<4>, "@s4", "")                                                              \
  F(Item, ::ptl::String<4>, "@s4", "")                                                             \
  F(Qty, PTL_DEC(5, 2), "@n10.2", "")
#define RPART_KEYS(K) K(MixKey, "RP:MixKey", ::ptl::KeyDup, Mix, Item)
PTL_DECLARE_RECORD(RPART, RPART_FIELDS, RPART_KEYS)

#define RITEM_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<4>, "@s4", "")                                                             \
  F(Desc, ::ptl::String<20>, "@s20", "")
#define RITEM_KEYS(K) K(CodeKey, "RI:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(RITEM, RITEM_FIELDS, RITEM_KEYS)

class ReportTest : public ::testing::Test {
protected:
  ReportTest() : locale(QLocale()) {
    // Dates through "d17" follow the locale: tests pin one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    errors.setUserPort(&port);
    session.dataDir = dir.str();
    session.errors = &errors;
  }
  ~ReportTest() override { QLocale::setDefault(locale); }

  void camp(const char* code, const char* desc) {
    auto& f = session.access<RCAMP>();
    f.record.clear();
    f.record.Code = code;
    f.record.Desc = desc;
    ASSERT_EQ(f.insert(), ptl::Level::Benign);
  }
  void line(const char* camp, const char* animal, int day, int mass, int amount = 0, int code = 9) {
    auto& f = session.access<RLINE>();
    f.record.clear();
    f.record.Camp = camp;
    f.record.Animal = animal;
    f.record.Date = ptl::dateFromYmd(2024, 3, day);
    f.record.Code = static_cast<ptl::BYTE>(code);
    f.record.Mass = ptl::Number::scaled(mass, 2);
    f.record.Amount = ptl::Number::scaled(amount, 2);
    ASSERT_EQ(f.insert(), ptl::Level::Benign);
  }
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
  ptl::Session session{&port};
};

// A printed band as one line of text: its name, its column when it stands beside others, and the
// texts of its cells, trimmed.
inline std::string describe(const ptl::reporting::PrintedBand& b) {
  std::string s = b.band->name();
  if (b.column > 0)
    s += "+" + std::to_string(b.column);
  for (const auto& c : b.cells) {
    std::string t(c.text);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    s += " |" + t;
  }
  return s;
}

inline std::vector<std::string> describe(const ptl::reporting::ReportModel& m) {
  std::vector<std::string> out;
  for (const auto& b : m.bands)
    out.push_back(describe(b));
  return out;
}

} // namespace rtest
