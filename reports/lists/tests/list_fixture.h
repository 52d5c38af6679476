#pragma once
// The lists' tests: a data set in a temporary folder (the account types of both languages in the
// program folder), a fixed today and locale, records written straight to the files, and a run's
// pages read back as printed lines of text.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/date_time.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/report_run.h"

#include <QLocale>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ptl::test {

// A feed's analysis, as the lists' tests write it: its percentages and megajoules; one not given
// stays 0.
struct FeedAnalysis {
  const char *protein = nullptr, *calcium = nullptr, *phosphate = nullptr, *fibre = nullptr,
             *moisture = nullptr, *megaJoules = nullptr;
};

class ListTest : public DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // "d17" dates follow the locale: one is pinned.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    session = newSession();
  }
  void TearDown() override {
    session.reset();
    QLocale::setDefault(m_locale);
    DataFolderTest::TearDown();
  }

  static Number num(const char* text) { return *Number::parse(text); }
  static int32_t date(int y, int m, int d) { return dateFromYmd(y, m, d); }

  // Writes one record of R, filled by `fill`, to the current data set.
  template <class R, class Fill> void add(Fill fill) {
    auto& f = session->access<R>();
    f.record.clear();
    fill(f.record);
    ASSERT_EQ(f.insert(), Level::Benign) << R::desc().label;
  }

  struct Run {
    reporting::Outcome outcome;
    reporting::Document doc;
  };
  Run run(const reporting::Report& report) {
    reporting::RunResult result = reporting::runReport(report, *session);
    Run r{result.outcome, {}};
    if (result.outcome == reporting::Outcome::Completed)
      r.doc = reporting::paginate(result.model);
    return r;
  }

  // The records most lists' tests are made of.
  void treatment(const char* code, const char* description) {
    add<FLV01>([&](FLV01& v) {
      v.TreatmentCode = code;
      v.TreatDesc = description;
    });
  }
  void mix(const char* code, const char* description, const char* cost, const char* account = "") {
    add<FLP01>([&](FLP01& p) {
      p.ProcessCode = code;
      p.Description = description;
      p.Cost = num(cost);
      p.AccCode = account;
    });
  }
  void mixLine(const char* mixCode, const char* treatmentCode, const char* dosage,
               const char* cost) {
    add<FLP02>([&](FLP02& l) {
      l.ProcessCode = mixCode;
      l.TreatCode = treatmentCode;
      l.Quantity = num(dosage);
      l.Cost = num(cost);
    });
  }
  // A feed with its analysis, and what `more` sets besides.
  void feed(const char* code, const char* description, const char* unit,
            const FeedAnalysis& analysis = {}, const std::function<void(FLF01&)>& more = {}) {
    add<FLF01>([&](FLF01& f) {
      f.FeedCode = code;
      f.Description = description;
      f.UnitCode = unit;
      const auto set = [](auto& field, const char* text) {
        if (text)
          field = num(text);
      };
      set(f.ProteinPerc, analysis.protein);
      set(f.CalciumPerc, analysis.calcium);
      set(f.PhosphatePerc, analysis.phosphate);
      set(f.FibrePerc, analysis.fibre);
      set(f.MoisturePerc, analysis.moisture);
      set(f.MegaJoules, analysis.megaJoules);
      if (more)
        more(f);
    });
  }
  // The feed the lists of feeds and of rations both print, with its analysis.
  void yellowMaize(const std::function<void(FLF01&)>& more = {}) {
    feed("MAIZ", "Yellow maize", "TON",
         {.protein = "8.5",
          .calcium = "0.025",
          .phosphate = "0.3",
          .moisture = "12",
          .megaJoules = "13.2"},
         more);
  }
  void buyer(const char* code, const char* name) {
    add<FLB01>([&](FLB01& b) {
      b.BuyersCode = code;
      b.Name = name;
    });
  }

  static std::string trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // The printed lines of a page, top to bottom: each line's texts left to right, trimmed, joined
  // by "|". A cell that prints nothing keeps its place ("DIP||1.50").
  static std::vector<std::string> lines(const reporting::Page& page, reporting::Mils fromY = 0,
                                        reporting::Mils toY = 1 << 30) {
    LineCells byLine;
    for (const reporting::Item& i : page.items)
      if (i.kind == reporting::Item::Kind::Text && i.rect.y >= fromY && i.rect.y < toY)
        byLine[i.line].emplace_back(i.rect.x, trimmed(i.text));
    std::vector<std::string> out;
    joinLines(byLine, out);
    return out;
  }
  // The texts of each printed line with the place each reads from, by line.
  using LineCells = std::map<int, std::vector<std::pair<reporting::Mils, std::string>>>;
  // Adds each line to `out` in line order: its texts left to right by their places, joined by "|".
  static void joinLines(LineCells& byLine, std::vector<std::string>& out) {
    for (auto& [line, cells] : byLine) {
      std::stable_sort(cells.begin(), cells.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::string s;
      for (std::size_t c = 0; c < cells.size(); ++c)
        s += (c ? "|" : "") + cells[c].second;
      out.push_back(s);
    }
  }
  // The lines printed in the report area of every page, in order.
  static std::vector<std::string> body(const reporting::Report& r, const reporting::Document& d) {
    std::vector<std::string> out;
    for (const reporting::Page& p : d.pages)
      for (std::string& l : lines(p, r.page.area.y, r.page.footer.y))
        out.push_back(std::move(l));
    return out;
  }
  // The page header's lines of a page: the title, "as at :" with the page number, the headings.
  static std::vector<std::string> header(const reporting::Report& r, const reporting::Page& p) {
    return lines(p, 0, r.page.area.y);
  }
  static const reporting::Item* find(const reporting::Page& p, const std::string& text) {
    for (const reporting::Item& i : p.items)
      if (i.kind == reporting::Item::Kind::Text && i.text == text)
        return &i;
    return nullptr;
  }

  std::unique_ptr<Session> session;
  FixedClock today{dateFromYmd(2024, 7, 15)};
  ScopedClock clockFixed{today};

private:
  QLocale m_locale;
};

} // namespace ptl::test
