#include "reports/lists/table_lists.h"

#include "data/dictionary.h"
#include "reports/lists/list_page.h"

#include <string>

namespace ptl::lists {

using reporting::Band;
using reporting::Group;
using reporting::Report;

namespace {

// Buyers and clients print the same four lines; `p` is the file's prefix ("B01:").
void addressDetail(Report& r, const std::string& p, const char* code, const char* codePicture) {
  listPage(r, "Page",
           {{{{"Code", 21}, {"Name", 427}, {"Address", 2396}, {"Telephone & Fax", 4198}}},
            {{{"Contact name", 427}, {"Post code", 2396}, {"Email", 4198}}}});
  Band& d = r.detail(1031);
  // The last column ends at the area's edge, clear of the paper's margin on A4 as on Letter.
  const reporting::Mils last = r.page.area.width - 4219;
  d.field(p + code, codePicture, 21, 0);
  d.field(p + "Name", "s30", 406, 0);
  d.field(p + "Add1", "s20", 2396, 0);
  d.field(p + "TelNumber", "s20", 4219, 0).width(last);
  d.field(p + "ContactName", "s20", 406, 250);
  d.field(p + "Add2", "s20", 2396, 250);
  d.field(p + "FaxNumber", "s20", 4219, 250).width(last);
  d.field(p + "Add3", "s20", 2406, 500);
  // A buyer's address may be longer than the column: its first 20 characters print.
  d.field(p + "Email", "s20", 4219, 500).width(last);
  d.field(p + "PostCode", "s4", 2396, 750);
}

} // namespace

std::unique_ptr<Report> treatmentMixList() {
  auto r = newList("PrnProcess", "List of Veterinary treatments-mix");
  reporting::ViewFile& mixes = r->view<FLP01>(FLP01::ProcessCodeKey);
  mixes.lookup<FLA10>(FLA10::AccCodeKey, {"P01:AccCode"});
  // One row a composition line, in the order of the mix's key.
  mixes.children<FLP02>(FLP02::KeyProcess, {"P01:ProcessCode"})
      .lookup<FLV01>(FLV01::TreatmentCodeKey, {"P02:TreatCode"});

  listPage(*r, "Page",
           {{{{"Code", 21}, {"Description", 740}, {"Account", 3042}}},
            {{{"Treatment", 229}, {"Dosage", 3042}, {"Cost", 5073}}, false}});

  Group& mix = r->group("P01:ProcessCode");
  Band& header = mix.header(200);
  header.field("P01:ProcessCode", "s6", 21).bold();
  header.field("P01:Description", "s25", 708).bold();
  header.field("P01:AccCode", "s4", 3146).bold();
  // Up to the area's edge, clear of the paper's margin on A4 as on Letter.
  header.field("A10:Description", "s25", 3573).width(r->page.area.width - 3573).bold();

  // A mix without lines gives one row with the line's fields blank: an empty line.
  Band& d = r->detail(180);
  d.field("P02:TreatCode", "s4", 250);
  d.field("V01:TreatDesc", "s25", 625);
  d.field("P02:Quantity", "N-10.2B", 2948);
  d.field("P02:Cost", "N-13.2B", 4760).decimal();

  // The mix's stored cost per animal, not a sum of its lines.
  Band& footer = mix.footer(260);
  footer.line(0, 20, r->page.area.width);
  footer.text("Cost / animal", 3458, 60).width(1100).right().bold();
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
  const ColumnTable columns(r->font.size, {
      {"Code", "O01:OutCode", "s2", 52},
      {"Description", "O01:Description", "s25", 740},
      {"Official code", "O01:OfficialCode", "s4", 2958}});
  columnList(*r, "Page", columns, true, 180);
  return r;
}

std::unique_ptr<Report> buyersList() {
  auto r = newList("PrnBuyers", "List of Buyers");
  r->view<FLB01>(FLB01::BuyersCodeKey);
  addressDetail(*r, "B01:", "BuyersCode", "s4");
  return r;
}

std::unique_ptr<Report> saleSitesList() {
  auto r = newList("PrnSaleSites", "List of Sale Sites");
  r->view<FLS01>(FLS01::SaleSiteCodeKey);
  const ColumnTable columns(r->font.size, {
      {"Code", "S01:SaleSiteCode", "s6", 52},
      {"Description", "S01:Description", "s25", 740},
      {"Contact number", "S01:ContactNumber", "s20", 2750}});
  columnList(*r, "Page", columns, true, 180);
  return r;
}

std::unique_ptr<Report> clientsList() {
  auto r = newList("PrnClients", "List of Clients");
  r->view<FLC01>(reporting::kRecordOrder);
  addressDetail(*r, "C01:", "ClientsCode", "s6");
  return r;
}

std::unique_ptr<Report> breedsList() {
  auto r = newList("PrnBreeds", "List of Breeds");
  r->view<FLR01>(reporting::kRecordOrder);
  const ColumnTable columns(r->font.size, {
      {"Code", "R01:BreedCode", "s3", 52},
      {"Description", "R01:BreedDesc", "s20", 740}});
  columnList(*r, "Page ", columns, true, 180);
  return r;
}

std::unique_ptr<Report> feedsList() {
  auto r = newList("PrnFeeds", "List of Feeds");
  // The unit is read with the feed, though nothing of it prints.
  r->view<FLF01>(reporting::kRecordOrder).lookup<FLU01>(FLU01::UnitCodeKey, {"F01:UnitCode"});
  listPage(*r, "Page",
           {{{{"Code", 21},
              {"Description", 438},
              {"Unit", 2427},
              {"Cost per unit", 3083},
              {"Cost per Ton", 4771}}},
            {{{"Protein%", 438},
              {"Calcium%", 1250},
              {"Phosphate%", 2125},
              {"Fibre%", 3083},
              {"Moisture%", 3865},
              {"MegaJoules", 4771}}}});
  Band& d = r->detail(469);
  d.field("F01:FeedCode", "s4", 52);
  d.field("F01:Description", "s25", 438);
  d.field("F01:UnitCode", "s5", 2469);
  d.field("F01:CostPerUnit", "N13.2B", 3073).decimal();
  d.field("F01:FeedCost", "n15.2b", 4760).decimal();
  d.field("F01:ProteinPerc", "N5.2B", 427, 230);
  d.field("F01:CalciumPerc", "N6.3B", 1240, 230).decimal();
  d.field("F01:PhosphatePerc", "N6.3B", 2115, 230).decimal();
  d.field("F01:FibrePerc", "N5.2B", 3073, 230).decimal();
  d.field("F01:MoisturePerc", "N5.2B", 3854, 230);
  d.field("F01:MegaJoules", "N10.2B", 4760, 230).decimal();
  return r;
}

} // namespace ptl::lists
