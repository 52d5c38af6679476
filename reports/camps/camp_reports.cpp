#include "reports/camps/camp_reports.h"

#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/reporting/column_table.h"
#include "platform/reporting/paginator.h"
#include "reports/print_report.h"

namespace ptl {

namespace camps {

using reporting::Band;
using reporting::ColumnTable;
using reporting::Group;
using reporting::Mils;
using reporting::numberFrom;
using reporting::Report;
using reporting::Row;
using reporting::RunContext;
using reporting::Take;

namespace {

std::unique_ptr<Report> newCampReport(const char* procedureName, const char* title, int points,
                                      reporting::PageLayout page) {
  auto r = std::make_unique<Report>(procedureName, title);
  r->font = {"Arial", points};
  r->page = page;
  return r;
}

// The view of every camp report: the camp's animals in animal-code order.
reporting::ViewFile& campAnimals(Report& r, const Camp& camp) {
  reporting::ViewFile& animals = r.view<FLA01>(FLA01::CampCodeKey);
  r.rangeEquals({camp.code});
  return animals;
}

// The camp's group: its code and description head it.
Group& campGroup(Report& r, const Camp& camp, Mils height) {
  Group& g = r.group("A01:CampCode");
  Band& h = g.header(height);
  h.field([code = camp.code](const Row&) { return code; }, "s3", 20).bold();
  h.field([desc = camp.description](const Row&) { return desc; }, "s25", 500).bold();
  return g;
}

} // namespace

std::unique_ptr<Report> campWeighList(const Camp& camp) {
  auto r = newCampReport(
      "PrintCampWeighList", "Weigh List", 10,
      {false, {1000, 1058, 6000, 8942}, {1000, 500, 6000, 542}, {1000, 10000, 6000, 217}});
  campAnimals(*r, camp);
  r->filter("A01:Status = 0");
  r->standardPageHeader("Page");
  r->standardPageFooter();

  campGroup(*r, camp, 300);
  // Two animals across the page, each with room to write its new mass.
  const ColumnTable columns(r->font.size, {{"", "A01:AnimalCode", "s8", 50},
                                           numberFrom("", "A01:LastMass", "N7.2B", 700, 540),
                                           reporting::textColumn("__________", 1350)});
  columns.values(r->detail(300, 2133));
  return r;
}

std::unique_ptr<Report> campAdg(const Camp& camp) {
  auto r = newCampReport(
      "PrintCampADG", "Camp Average Daily Gains", 8,
      {false, {500, 1700, 7000, 8302}, {500, 500, 7000, 927}, {500, 10000, 7000, 219}});
  // Each animal's lines in the order they were stored.
  campAnimals(*r, camp).children<FLT10>(FLT10::AnimKey, {"A01:AnimalCode"});
  r->filter("T10:TrCode = 9 AND T10:Removable = 0");

  const Mils number = 427; // a "N7.2B" or "N-7.3" column
  const Mils across = 2198;
  // The animal's line, and its weighings three across under it.
  const ColumnTable animalColumns(r->font.size,
                                  {{"Animal", "A01:AnimalCode", "s8", 20},
                                   {"Purc Date", "A01:PurchaseDate", "d17", 700},
                                   numberFrom("Mass", "A01:PurchaseMass", "N7.2B", 1400, number)});
  const ColumnTable weighingColumns(r->font.size,
                                    {{"Date", "T10:Date", "d17", 20},
                                     numberFrom("Mass", "T10:Weight", "N7.2B", 640, number),
                                     numberFrom("ADG", "T10:ADG", "N-7.3", 1120, number),
                                     numberFrom("PDG", "T10:PDG", "N-7.3", 1600, number)});
  Mils y = r->standardPageHeader("Page");
  Band& ph = r->pageHeader();
  animalColumns.headings(ph, y);
  y += 150;
  for (int i = 0; i < 3; ++i)
    weighingColumns.headings(ph, y, true, i * across);
  ph.line(0, y + 160, r->page.header.width);
  r->standardPageFooter();

  Group& camps = campGroup(*r, camp, 220);
  Group& animal = r->group("A01:AnimalCode");
  Band& ah = animalColumns.values(animal.header(170));

  // One weighing, three across.
  weighingColumns.values(r->detail(177, across));
  // An animal that has no weighing line prints nothing: a blank line must not count as a
  // weighing of nought in the camp's averages.
  r->onRecord([](RunContext& run) {
    return run.get<FLT10>().AnimalCode.clip().empty() ? Take::Skip : Take::Print;
  });

  // The weighings' averages count each weighing; the last gains count each animal once (taken
  // when its header prints), however many weighings it has. An average of nothing is blank.
  Band& f = camps.footer(480);
  f.line(0, 20, r->page.area.width);
  f.text("Camp Average ADG", 20, 70);
  f.average("T10:ADG", "N-7.3", 1500, 70).width(number).right();
  f.text("Camp Average PDG", 2600, 70);
  f.average("T10:PDG", "N-7.3", 4080, 70).width(number).right();
  f.text("Average of last ADG", 20, 240);
  f.average("A01:LastADG", "N-7.3", 1500, 240).width(number).right().tallyOn(ah);
  f.text("Average of last PDG", 2600, 240);
  f.average("A01:LastPDG", "N-7.3", 4080, 240).width(number).right().tallyOn(ah);
  f.line(0, 420, r->page.area.width);
  return r;
}

std::unique_ptr<Report> campList(const Camp& camp) {
  // Three animals across a line of 2000 hold the widest code (eight W's), a date and two masses
  // of 99,999 kg only at 7 points, each a space and a half or more from the next, so that no
  // figure or heading reads as one with the next animal's code ("300 B00002", "Laaste Dier").
  auto r = newCampReport(
      "PrintCampList", "Camp List", 7,
      {false, {1000, 1600, 6000, 8396}, {1000, 500, 6000, 969}, {1000, 10000, 6000, 219}});
  campAnimals(*r, camp);
  r->filter("A01:Status = 0");

  const Mils mass = 300; // "99,999" and the heading "Massa"; "Laaste" takes a little more
  const Mils across = 2000;
  const Mils date = 776, purchaseMass = 1303, lastMass = 1646;
  // An animal, three across, under two rows of headings.
  const ColumnTable firstHeadings(r->font.size,
                                  {{"Animal", {}, "", 0},
                                   {"Purchase", {}, "", date},
                                   numberFrom("Last", {}, "", lastMass, mass).headingAtLeast(320)});
  const ColumnTable columns(r->font.size,
                            {{"", "A01:AnimalCode", "s8", 0},
                             {"Date", "A01:PurchaseDate", "d17", date},
                             numberFrom("Mass", "A01:PurchaseMass", "n6", purchaseMass, mass),
                             numberFrom("Mass", "A01:LastMass", "n6", lastMass, mass)});
  Mils y = r->standardPageHeader("Page ");
  Band& ph = r->pageHeader();
  // A rule closes each animal's columns, between its last mass and the next animal's code.
  const Mils rule = across - 27;
  for (int i = 0; i < 3; ++i) {
    firstHeadings.headings(ph, y, true, i * across);
    columns.headings(ph, y + 150, true, i * across);
    ph.line(i * across + rule, y, 0, 300);
  }
  ph.line(0, y + 310, r->page.header.width);
  r->standardPageFooter();

  Group& camps = campGroup(*r, camp, 220);
  // Three animals across the page.
  columns.values(r->detail(177, across)).line(rule, 0, 0, 177);

  Band& f = camps.footer(540);
  f.text("Number of animals :", 20, 40);
  f.count("n6", 1500, 40).width(650).right();
  f.text("Total purchase mass :", 20, 190);
  f.sum("A01:PurchaseMass", "N9.2B", 1500, 190).width(650).right();
  f.text("Total last mass :", 20, 340);
  f.sum("A01:LastMass", "N9.2B", 1500, 340).width(650).right();
  f.line(0, 510, r->page.area.width);
  return r;
}

Camp chosenCamp(Session& session) {
  const FLC10& c = session.buffer<FLC10>();
  return {std::string(c.CampCode.clip()), std::string(c.CampDesc.clip())};
}

} // namespace camps

int PRINTCAMPWEIGHLIST(Session& session) {
  return printReport(session, *camps::campWeighList(camps::chosenCamp(session)));
}

int PRINTCAMPADG(Session& session) {
  return printReport(session, *camps::campAdg(camps::chosenCamp(session)));
}

int PRINTCAMPLIST(Session& session) {
  return printReport(session, *camps::campList(camps::chosenCamp(session)));
}

} // namespace ptl
