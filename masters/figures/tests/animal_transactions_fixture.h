/*
 * Fixture for the animal transactions tests, on the data set "ptl-animtrans". Its add helpers
 * write one record each through the session's file managers (lines FLT10, types FLT90, documents
 * FLT01, charges FLT02), clearing the record first and asserting the insert is Benign. placeAnimal
 * sets the FLA01 buffer the windows read. open keeps the window in `window`, where total() reads
 * its named fields, and TearDown destroys the window before the data set is torn down.
 */
#pragma once
// The animal transactions tests' data set: lines, types, documents and shared charges written
// straight to the files, and the animal the windows show placed as the animal query places it.

#include "data/dictionary.h"
#include "masters/tests/masters_test.h"
#include "platform/windows/browse_window.h"

#include <QApplication>
#include <QLineEdit>

#include <memory>

namespace ptl::test {

class AnimalTransactionsTest : public test::DataSetTest {
protected:
  AnimalTransactionsTest() : DataSetTest("ptl-animtrans") {}

  void SetUp() override { DataSetTest::SetUp(); }
  void TearDown() override {
    // The window goes first, while the session it was made from still exists.
    window.reset();
    DataSetTest::TearDown();
  }

  // Every line is dated 03/04/2023 in camp C1; type, account and treatment default to 0 and blank.
  struct Line {
    const char* animal;
    ULONG document;
    const char* debit;
    const char* credit;
    BYTE trCode = 0;
    const char* account = "";
    const char* treatment = "";
  };
  void addLine(const Line& l) {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = l.animal;
    t.record.DocumentNumber = l.document;
    t.record.Date = day("03/04/2023");
    // Amounts come as decimal text such as "100.10" and are parsed into Number.
    t.record.Debit = *Number::parse(l.debit);
    t.record.Credit = *Number::parse(l.credit);
    t.record.TrCode = l.trCode;
    t.record.AccountCode = l.account;
    t.record.VetTreatCode = l.treatment;
    t.record.CampCode = "C1";
    // ASSERT_EQ in a void helper returns from the helper only, so the calling test goes on after a
    // failed insert.
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  void addType(BYTE code, const char* desc) {
    auto& t = session.access<FLT90>();
    t.record.clear();
    t.record.TrCode = code;
    t.record.Description = desc;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  void addDocument(ULONG number, BYTE trCode, const char* desc) {
    auto& t = session.access<FLT01>();
    t.record.clear();
    t.record.DocumentNumber = number;
    t.record.TrCode = trCode;
    t.record.Description = desc;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  void addCharge(const char* animal, ULONG document, const char* lookUp, ULONG kg, float amount) {
    auto& t = session.access<FLT02>();
    t.record.clear();
    t.record.AnimalCode = animal;
    t.record.DocumentNumber = document;
    // The look-up date is text such as "230601"; the shared charges window locates by it.
    t.record.LookUpDate = lookUp;
    t.record.TrDate = day("05/06/2023");
    t.record.KgFeed = kg;
    t.record.Amount = amount;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // The animal the windows show, as the animal query leaves it in the buffer.
  void placeAnimal(const char* code) {
    session.buffer<FLA01>().clear();
    session.buffer<FLA01>().AnimalCode = code;
  }

  // Takes ownership of the window and opens it with no parent. Turning off WA_DeleteOnClose keeps
  // Qt from deleting on close a widget that `window` still owns and will delete itself.
  BrowseWindow& open(std::unique_ptr<BrowseWindow> w) {
    window = std::move(w);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return *window;
  }
  // Reads a read-only field by object name, e.g. "?LOC:DEBIT".
  QString total(const char* name) { return window->findChild<QLineEdit*>(name)->text(); }

  std::unique_ptr<BrowseWindow> window;
};

} // namespace ptl::test
