#pragma once
// The transaction-line reports' tests: the lists' data set, and short ways to write the camps,
// types, animals and lines their fixtures are made of.

#include "reports/lists/tests/list_fixture.h"
#include "reports/report_calls.h"
#include "reports/transactions/animal_transactions_report.h"

namespace ptl::test {

class TransactionLinesTest : public ListTest {
protected:
  static constexpr BYTE kFeeding = 6, kTreatment = 7, kWeighing = 9;

  // The launchers call the reports by name.
  void SetUp() override {
    ListTest::SetUp();
    registerTransactionLineReports(reportCalls(services));
  }

  // The first text item of a page that prints `text`, blanks around it aside.
  static const reporting::Item& item(const reporting::Page& p, const std::string& text) {
    for (const reporting::Item& i : p.items)
      if (i.kind == reporting::Item::Kind::Text && trimmed(i.text) == text)
        return i;
    ADD_FAILURE() << "no " << text << " on the page";
    static const reporting::Item none;
    return none;
  }

  void type(BYTE code, const char* description, bool tagged = true) {
    add<FLT90>([&](FLT90& t) {
      t.TrCode = code;
      t.Description = description;
      t.Checked = tagged ? 1 : 0;
    });
  }
  void camp(const char* code, const char* description, bool tagged = true) {
    add<FLC10>([&](FLC10& c) {
      c.CampCode = code;
      c.CampDesc = description;
      c.Checked = tagged ? 1 : 0;
    });
  }
  void account(const char* code, const char* description) {
    add<FLA10>([&](FLA10& a) {
      a.AccCode = code;
      a.Description = description;
    });
  }
  struct Animal {
    const char* code;
    int32_t purchaseDate = 0;
    bool tagged = true;
    int32_t outDate = 0; // and a sales group: the animal has left
    const char* camp = "K1";
  };
  void animal(const Animal& a) {
    add<FLA01>([&](FLA01& r) {
      r.AnimalCode = a.code;
      r.PurchaseDate = a.purchaseDate;
      r.Checked = a.tagged ? 1 : 0;
      r.CampCode = a.camp;
      r.PurchaseGroup = 12;
      r.Breedcode = "BON";
      r.Sex = "2";
      if (a.outDate) {
        r.OutDate = a.outDate;
        r.SalesGroup = 7;
        r.Status = 2;
      }
    });
  }
  struct Line {
    const char* animal;
    int32_t date;
    BYTE code;
    const char* camp = "K1";
    const char* debit = "0";
    const char* credit = "0";
    const char* kgFeed = "0";
    bool removable = false;
    const char* account = "";
  };
  void line(const Line& l) {
    add<FLT10>([&](FLT10& t) {
      t.AnimalCode = l.animal;
      t.Date = l.date;
      t.TrCode = l.code;
      t.CampCode = l.camp;
      t.Debit = num(l.debit);
      t.Credit = num(l.credit);
      t.KgFeed = num(l.kgFeed);
      t.Removable = l.removable ? 1 : 0;
      t.AccountCode = l.account;
    });
  }
};

} // namespace ptl::test
