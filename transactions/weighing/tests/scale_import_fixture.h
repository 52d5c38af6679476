#pragma once
// The animals, scale files and work-file rows the scale import tests start from, and what they
// read back.

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/records/store.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/weighing/scale_import.h"
#include "transactions/weighing/scale_import_windows.h"
#include "transactions/weighing/tests/animal_lines.h"

#include <QApplication>
#include <QPushButton>

#include <fstream>
#include <string>
#include <vector>

namespace ptl::test::scale_import {

inline const LONG kBought = dateFromYmd(2025, 3, 1);
inline const LONG kWeighed = kBought + 20;

inline Number num(const char* text) {
  return *Number::parse(text);
}

inline ScaleFileSpec commaSpec(USHORT lineStart, USHORT idField, USHORT massField) {
  ScaleFileSpec s;
  s.commaSeparated = true;
  s.lineStart = lineStart;
  s.idField = idField;
  s.massField = massField;
  return s;
}

inline ScaleFileSpec fixedSpec(USHORT idStart, USHORT idLength, USHORT massStart,
                               USHORT massLength) {
  ScaleFileSpec s;
  s.idStart = idStart;
  s.idLength = idLength;
  s.massStart = massStart;
  s.massLength = massLength;
  return s;
}

class ScaleImportTest : public test::WindowTest<BrowseWindow> {
protected:
  ScaleImportTest() : WindowTest("ptl-scaleimport") {}

  void TearDown() override {
    ptl::test::expectBooksAgreeUnder(dir.path());
    WindowTest<BrowseWindow>::TearDown();
  }

  void addAnimal(const char* code, const char* mass = "200", const char* camp = "",
                 BYTE status = kInHerd, LONG lastCampChange = 0) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.CampCode = camp;
    a.record.Status = status;
    a.record.LastCampChangeDate = lastCampChange;
    a.record.PurchaseDate = kBought;
    a.record.PurchaseMass = num(mass);
    a.record.LastMass = num(mass);
    a.record.LastMassDate = kBought;
    a.record.LastADG = num("0.75");
    ASSERT_EQ(a.insert(), Level::Benign);
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.TrCode = kTrPurchase;
    t.record.Date = kBought;
    t.record.Weight = num(mass);
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // The animal's move on `date` out of the camp `from`.
  void addCampChange(const char* code, LONG date, const char* from) {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.TrCode = kTrCampChange;
    t.record.Date = date;
    t.record.CampChangedFrom = from;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  // A row another window wrote into the shared work file.
  void addForeignRow(const char* code) {
    auto& w = session.access<FLW01>();
    w.record.clear();
    w.record.AnimalCode = code;
    w.record.Description = "report row";
    ASSERT_EQ(w.insert(), Level::Benign);
  }
  std::string writeFile(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  FLA01 animal(const char* code) { return storedAnimal(session, code); }
  std::vector<FLT10> weighings(const char* code) { return storedLines(session, code, kTrWeighing); }
  // Every row of the work file: (code, mass, whose) in key order.
  std::vector<std::string> workRows(const ScaleImport& run) {
    auto& w = session.access<FLW01>();
    EXPECT_EQ(w.useFile(), Level::Benign);
    Cursor c(w.table(), FLW01::AnimCodeTrDateKey);
    std::vector<std::string> out;
    FLW01 row;
    while (c.next(&row))
      out.push_back(row.AnimalCode.str() + "=" + std::to_string(row.SoldMass) +
                    (run.owns(row) ? "" : " (other)"));
    return out;
  }
  // Every line of an animal, whatever its code, and the animal itself, as text to compare.
  std::string booksOf(const char* code) {
    std::string out;
    for (const FLT10& line : storedLines(session, code, [](const FLT10&) { return true; }))
      out += std::to_string(line.TrCode) + "@" + std::to_string(line.Date) + "=" +
             Number(line.Weight).toString() + " adg " + Number(line.ADG).toString() + " pdg " +
             Number(line.PDG).toString() + "; ";
    FLA01 a = animal(code);
    out += "last " + Number(a.LastMass).toString() + "@" + std::to_string(a.LastMassDate) +
           " adg " + Number(a.LastADG).toString() + " pdg " + Number(a.LastPDG).toString();
    return out;
  }
  // What importing a file through the import window came to; what the window told is in `port`.
  struct WindowImport {
    bool validated = false;        // the validation of the rows ran
    std::vector<std::string> rows; // the rows it was given, as workRows reads them
    bool stayedOpen = false;       // for another file
  };
  // Imports the file at `path` through the import window as the user does, weighed on kWeighed,
  // the scale program laying the file out as `spec` says.
  WindowImport importThroughWindow(const std::string& path, const ScaleFileSpec& spec) {
    FLW90& program = session.buffer<FLW90>();
    program.clear();
    program.ImportType = spec.commaSeparated ? 1 : 0;
    program.LineStart = spec.lineStart;
    program.IDFieldNo = spec.idField;
    program.MassFieldNo = spec.massField;
    program.IdStart = spec.idStart;
    program.IDLength = spec.idLength;
    program.MassStart = spec.massStart;
    program.MassLength = spec.massLength;
    WindowImport out;
    ScaleImportWindow w(session);
    w.chooseFile = [&](const std::string&, const std::string&) { return path; };
    w.validate = [&](Session& s) {
      out.validated = true;
      out.rows = workRows(ScaleImport(s, runningImportMark(s, kScaleImportMarkSlot)));
    };
    w.open(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents(); // the file look-up comes up by itself
    typeInto(w, "?LOC:WEIGHDATE", formatDate("@d17", kWeighed));
    w.findChild<QPushButton*>("?UPDATEMASS")->click();
    out.stayedOpen = w.isVisible();
    if (out.stayedOpen)
      w.finish(RequestCancelled);
    return out;
  }
  std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (const auto& s : port.shown)
      out.push_back(s.text);
    return out;
  }
};

} // namespace ptl::test::scale_import
