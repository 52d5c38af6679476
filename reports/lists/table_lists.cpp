#include "reports/lists/table_lists.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"

#include <algorithm>
#include <string>

namespace ptl::lists {

namespace {

// Numbers that start at `x`, as wide as their picture, aligned on the point.
Column pointedFrom(std::string heading, reporting::Source value, const char* picture, Mils x) {
  return reporting::numberFrom(std::move(heading), std::move(value), picture, x, 0,
                               reporting::Align::Decimal);
}

// Buyers and clients print the same four lines; `p` is the file's prefix ("B01:").
// A code of up to six characters pushes the name (and the contact) to the right: the widest such
// code is wider than the room a four-character code leaves.
void addressDetail(Report& r, const std::string& p, const char* code, const char* codePicture,
                   Mils nameX) {
  // The last column ends at the area's edge, clear of the paper's margin on A4 as on Letter.
  const Mils last = r.page.area.width - 4219;
  const ColumnTable card(
      r.font.size,
      {{"Code", p + code, codePicture, 21},
       Column("Name", p + "Name", "s30", nameX).headedAt(nameX + 21),
       {"Address", p + "Add1", "s20", 2396},
       Column("Telephone & Fax", p + "TelNumber", "s20", 4219, last).headedAt(4198),
       Column("Contact name", p + "ContactName", "s20", nameX)
           .headedAt(nameX + 21)
           .onHeadingLine(1)
           .valueBelow(250),
       // Its heading stands over the address, the post code under the address's last line.
       Column("Post code", {}, "", 2396).onHeadingLine(1),
       Column("", p + "Add2", "s20", 2396).below(250),
       Column("", p + "FaxNumber", "s20", 4219, last).below(250),
       Column("", p + "Add3", "s20", 2406).below(500),
       // A buyer's e-mail address may be longer than the column: its first 20 characters print.
       Column("Email", p + "Email", "s20", 4219, last)
           .headedAt(4198)
           .onHeadingLine(1)
           .valueBelow(500),
       Column("", p + "PostCode", "s4", 2396).below(750)});
  columnList(r, "Page", card, true, 1031);
}

} // namespace

std::unique_ptr<Report> treatmentMixList() {
  auto r = newList("PrnProcess", "List of Veterinary treatments-mix");
  reporting::ViewFile& mixes = r->view<FLP01>(FLP01::ProcessCodeKey);
  mixes.lookup<FLA10>(FLA10::AccCodeKey, {"P01:AccCode"});
  // One row a composition line, in the order of the mix's key.
  mixes.children<FLP02>(FLP02::KeyProcess, {"P01:ProcessCode"})
      .lookup<FLV01>(FLV01::TreatmentCodeKey, {"P02:TreatCode"});

  // Each description clear of the code before it (the mix's, printed bold, too).
  const Column mixCode{"Code", "P01:ProcessCode", "s6", 21};
  const Column account = Column("Account", "P01:AccCode", "s4", 3146).headedAt(3042);
  const Mils mixDescription = std::max<Mils>(708, after(*r, mixCode, true));
  const Mils accountDescription = std::max<Mils>(3573, after(*r, account, true));
  const ColumnTable mixColumns(
      r->font.size, {mixCode,
                     Column("Description", "P01:Description", "s25", mixDescription)
                         .headedAt(std::max<Mils>(740, mixDescription)),
                     account,
                     // Up to the area's edge, clear of the paper's margin on A4 as on Letter.
                     {"", "A10:Description", "s25", accountDescription,
                      r->page.area.width - accountDescription}});
  const Column treatment = Column("Treatment", "P02:TreatCode", "s4", 250).headedAt(229);
  const ColumnTable lineColumns(
      r->font.size, {treatment,
                     {"", "V01:TreatDesc", "s25", std::max<Mils>(625, after(*r, treatment))},
                     Column("Dosage", "P02:Quantity", "N-10.2B", 2948).headedAt(3042),
                     pointedFrom("Cost", "P02:Cost", "N-13.2B", 4760).headedAt(5073)});
  listPage(*r, "Page", {{mixColumns, true}, {lineColumns, false}});

  Group& mix = r->group("P01:ProcessCode");
  mixColumns.values(mix.header(200), 0, true);
  // A mix without lines gives one row with the line's fields blank: an empty line.
  lineColumns.values(r->detail(180));

  // The mix's stored cost per animal, not a sum of its lines.
  Band& footer = mix.footer(260);
  footer.line(0, 20, r->page.area.width);
  footer.text("Cost / animal", 3458, 60).width(1100).right().bold();
  // A little to the right of the lines' costs, as it has always stood.
  footer.field("P01:Cost", "n15.2", 4677, 60).decimal().bold();
  return r;
}

std::unique_ptr<Report> accountsList() {
  auto r = newList("PrnAccounts", "List of Accounts");
  // The account types file follows the user's language (its disk name is set with it).
  r->view<FLA10>(FLA10::AccCodeKey).lookup<FLA90>(FLA90::AccTypeKey, {"A10:AccType"});
  const ColumnTable columns(r->font.size, {{"Code", "A10:AccCode", "s4", 52},
                                           {"Description", "A10:Description", "s25", 760},
                                           {"Account Type", "A90:Description", "s25", 3167}});
  columnList(*r, "Page ", columns, true, 180);
  return r;
}

std::unique_ptr<Report> leftHerdList() {
  auto r = newList("PrnLeftHerd", "List of Left Herd Reasons");
  r->view<FLO01>(FLO01::OutCodeKey);
  const ColumnTable columns(r->font.size, {{"Code", "O01:OutCode", "s2", 52},
                                           {"Description", "O01:Description", "s25", 740},
                                           {"Official code", "O01:OfficialCode", "s4", 2958}});
  columnList(*r, "Page", columns, true, 180);
  return r;
}

std::unique_ptr<Report> buyersList() {
  auto r = newList("PrnBuyers", "List of Buyers");
  r->view<FLB01>(FLB01::BuyersCodeKey);
  addressDetail(*r, "B01:", "BuyersCode", "s4", 406);
  return r;
}

std::unique_ptr<Report> saleSitesList() {
  auto r = newList("PrnSaleSites", "List of Sale Sites");
  r->view<FLS01>(FLS01::SaleSiteCodeKey);
  const Column code{"Code", "S01:SaleSiteCode", "s6", 52};
  const ColumnTable columns(r->font.size,
                            {code,
                             {"Description", "S01:Description", "s25", after(*r, code, true)},
                             {"Contact number", "S01:ContactNumber", "s20", 2750}});
  columnList(*r, "Page", columns, true, 180);
  return r;
}

std::unique_ptr<Report> clientsList() {
  auto r = newList("PrnClients", "List of Clients");
  r->view<FLC01>(reporting::kRecordOrder);
  addressDetail(*r, "C01:", "ClientsCode", "s6", 540);
  return r;
}

std::unique_ptr<Report> breedsList() {
  auto r = newList("PrnBreeds", "List of Breeds");
  r->view<FLR01>(reporting::kRecordOrder);
  const ColumnTable columns(r->font.size, {{"Code", "R01:BreedCode", "s3", 52},
                                           {"Description", "R01:BreedDesc", "s20", 740}});
  columnList(*r, "Page ", columns, true, 180);
  return r;
}

std::unique_ptr<Report> feedsList() {
  auto r = newList("PrnFeeds", "List of Feeds");
  // The unit is read with the feed, though nothing of it prints.
  r->view<FLF01>(reporting::kRecordOrder).lookup<FLU01>(FLU01::UnitCodeKey, {"F01:UnitCode"});
  // A card of two lines: the feed's analysis under its costs.
  const auto analysis = [](Column c) -> Column { return c.onHeadingLine(1).valueBelow(230); };
  const Column code = Column("Code", "F01:FeedCode", "s4", 52).headedAt(21);
  const ColumnTable card(
      r->font.size,
      {code,
       {"Description", "F01:Description", "s25", after(*r, code)},
       Column("Unit", "F01:UnitCode", "s5", 2469).headedAt(2427),
       pointedFrom("Cost per unit", "F01:CostPerUnit", "N13.2B", 3073).headedAt(3083),
       pointedFrom("Cost per Ton", "F01:FeedCost", "n15.2b", 4760).headedAt(4771),
       analysis(Column("Protein%", "F01:ProteinPerc", "N5.2B", 427).headedAt(438)),
       analysis(pointedFrom("Calcium%", "F01:CalciumPerc", "N6.3B", 1240).headedAt(1250)),
       analysis(pointedFrom("Phosphate%", "F01:PhosphatePerc", "N6.3B", 2115).headedAt(2125)),
       analysis(pointedFrom("Fibre%", "F01:FibrePerc", "N5.2B", 3073).headedAt(3083)),
       analysis(Column("Moisture%", "F01:MoisturePerc", "N5.2B", 3854).headedAt(3865)),
       analysis(pointedFrom("MegaJoules", "F01:MegaJoules", "N10.2B", 4760).headedAt(4771))});
  columnList(*r, "Page", card, true, 469);
  return r;
}

} // namespace ptl::lists
