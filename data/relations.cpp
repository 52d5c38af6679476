/*
 * Builds the table of links between the dictionary's files and hands each link to the framework's
 * relation registry. relationRows names each link's parent, child, child key and linked fields as
 * written. registerRelations runs once per process. It turns those names into indexes, throwing on
 * any name a file lacks, and adjusts the few links whose rule differs from the table. It then
 * registers each link in table order. The update and remove rules pass on as the table gives them
 * unless a link is adjusted.
 */
#include "data/relations.h"

#include "data/dictionary.h"
#include "platform/framework/relations.h"

#include <mutex>
#include <stdexcept>

namespace ptl {

namespace {

using R = RelationRule;

// One link as written in the table: the two files by their descriptors, the child's key and both
// linked fields by name, and the rules for a parent's update and removal. The parent's and the
// child's field may be named differently, as AccCode in FLA10 against AccountCode in FLT10.
struct RelationRow {
  const FileDesc* parent;
  const FileDesc* child;
  // Name of the child's key whose leading values are the linked field; registerRelations resolves
  // it with keyIndex and throws if the child has no such key.
  const char* childKey;
  const char* parentField;
  const char* childField;
  // Rule for a change of the parent's linked field, copied to the registered link unless an
  // adjustment below overrides it. Some rows pair Restrict here with Cascade for removal, as the
  // FLH01 rows do.
  RelationRule update;
  RelationRule remove;
};

// Grouped by parent, each group in the order of the parent's list.
const std::vector<RelationRow>& relationRows() {
  // Built on the first call and kept for the rest of the process. The language makes that first
  // initialisation happen once, even with concurrent callers. Rows of one parent sit together, but
  // registration only walks them in order.
  static const std::vector<RelationRow> rows = {
      {&FLA01::desc(), &FLHT10::desc(), "ANIMKEY", "AnimalCode", "ANIMALCODE", R::None, R::None},
      {&FLA01::desc(), &FLT10::desc(), "AnimKey", "AnimalCode", "AnimalCode", R::Cascade,
       R::Restrict},
      {&FLA01::desc(), &FLA03::desc(), "AnimalDateKey", "AnimalCode", "AnimalCode", R::Cascade,
       R::Cascade},
      {&FLA01::desc(), &FLA02::desc(), "AnimalDateKey", "AnimalCode", "AnimalCode", R::Cascade,
       R::Cascade},
      {&FLA01::desc(), &FLT02::desc(), "AnimalDateKey", "AnimalCode", "AnimalCode", R::Cascade,
       R::Cascade},
      {&FLA01::desc(), &FLT01::desc(), "AnimalCodeKey", "AnimalCode", "AnimalCode", R::Cascade,
       R::Restrict},
      {&FLA10::desc(), &FLT10::desc(), "AccKey", "AccCode", "AccountCode", R::Cascade, R::Restrict},
      {&FLA10::desc(), &FLS90::desc(), "AccCodeKey", "AccCode", "AccCode", R::Cascade, R::Restrict},
      {&FLA10::desc(), &FLF10::desc(), "AccCodeKey", "AccCode", "AccCode", R::Cascade, R::Restrict},
      {&FLA10::desc(), &FLT01::desc(), "AccCodeDateKey", "AccCode", "AccCode", R::Cascade,
       R::Restrict},
      {&FLA10::desc(), &FLB10::desc(), "AccCodeKey", "AccCode", "AccCode", R::Cascade, R::Restrict},
      {&FLA10::desc(), &FLP01::desc(), "AccCodeKey", "AccCode", "AccCode", R::Cascade, R::Restrict},
      {&FLA10::desc(), &FLS10::desc(), "AccCodeKey", "AccCode", "AccCode", R::Cascade, R::Restrict},
      {&FLA10::desc(), &FLW01::desc(), "AccCodeKey", "AccCode", "AccCode", R::None, R::None},
      {&FLA10A::desc(), &FLS10::desc(), "TranspAccCodeKey", "AccCode", "TranspAccCode", R::None,
       R::None},
      {&FLA90::desc(), &FLA10::desc(), "AccTypeKey", "AccType", "AccType", R::None, R::None},
      {&FLB01::desc(), &FLB10::desc(), "BuyersDateKey", "BuyersCode", "BuyersCode", R::Cascade,
       R::Restrict},
      {&FLB01::desc(), &FLW01::desc(), "BuyersCodeKey", "BuyersCode", "BuyersCode", R::Cascade,
       R::Restrict},
      {&FLB10::desc(), &FLA01::desc(), "PurchaseGroupKey", "PurchaseGroup", "PurchaseGroup",
       R::Cascade, R::Restrict},
      {&FLB10::desc(), &FLW01::desc(), "PurchaseGroupKey", "PurchaseGroup", "PurchaseGroup",
       R::None, R::None},
      {&FLB10::desc(), &FLT01::desc(), "PurchaseGroupKey", "PurchaseGroup", "PurchaseGroup",
       R::Cascade, R::Restrict},
      {&FLC01::desc(), &FLS10::desc(), "ClientsDateKey", "ClientsCode", "ClientsCode", R::Cascade,
       R::Restrict},
      {&FLC01::desc(), &FLW01::desc(), "ClientsCodeKey", "ClientsCode", "ClientsCode", R::None,
       R::None},
      {&FLC10::desc(), &FLB10::desc(), "CampCodeKey", "CampCode", "Camp", R::Cascade, R::Restrict},
      {&FLC10::desc(), &FLT10::desc(), "CampKey", "CampCode", "CampCode", R::Cascade, R::Restrict},
      {&FLC10::desc(), &FLA01::desc(), "CampCodeKey", "CampCode", "CampCode", R::Cascade,
       R::Restrict},
      {&FLF01::desc(), &FLF03::desc(), "FeedCodeKey", "FeedCode", "FeedCode", R::Cascade,
       R::Restrict},
      {&FLF02::desc(), &FLT01::desc(), "RationKey", "RationCode", "RationCode", R::Cascade,
       R::Restrict},
      {&FLF02::desc(), &FLT10::desc(), "RationKey", "RationCode", "RationCode", R::Cascade,
       R::Restrict},
      {&FLF02::desc(), &FLF10::desc(), "RationCodeKey", "RationCode", "RationCode", R::Cascade,
       R::Restrict},
      {&FLF02::desc(), &FLF03::desc(), "RationCodeKey", "RationCode", "RationCode", R::Cascade,
       R::Cascade},
      {&FLG01::desc(), &FLA01::desc(), "GradeCodeKey", "GradeCode", "GradeCode", R::Cascade,
       R::Restrict},
      {&FLH01::desc(), &FLHB10::desc(), "YearEndKey", "YearEndNumber", "YearEndNumber", R::Restrict,
       R::Cascade},
      {&FLH01::desc(), &FLHS10::desc(), "YearEndKey", "YearEndNumber", "YearEndNumber", R::Restrict,
       R::Cascade},
      {&FLH01::desc(), &FLHT01::desc(), "YearEndKey", "YearEndNumber", "YearEndNumber", R::Restrict,
       R::Cascade},
      {&FLH01::desc(), &FLA01::desc(), "YearEndKey", "YearEndNumber", "YearEndNumber", R::Restrict,
       R::Cascade},
      {&FLH01::desc(), &FLHT10::desc(), "YearEndKey", "YearEndNumber", "YearEndNumber", R::Restrict,
       R::Cascade},
      {&FLM01::desc(), &FLT01::desc(), "MonthDescKey", "MonthDesc", "MonthDesc", R::Cascade,
       R::Restrict},
      {&FLM01::desc(), &FLW01::desc(), "MonthDescKey", "MonthDesc", "MonthDesc", R::None, R::None},
      {&FLO01::desc(), &FLS10::desc(), "OutCodeDateKey", "OutCode", "OutCode", R::Cascade,
       R::Restrict},
      {&FLO01::desc(), &FLA01::desc(), "OutCodeKey", "OutCode", "OutCode", R::Cascade, R::Restrict},
      {&FLP01::desc(), &FLP02::desc(), "KeyProcess", "ProcessCode", "ProcessCode", R::Cascade,
       R::Restrict},
      {&FLP01::desc(), &FLT10::desc(), "ProcessKey", "ProcessCode", "ProcessCode", R::Cascade,
       R::Restrict},
      {&FLP01::desc(), &FLB10::desc(), "ProcessDateKey", "ProcessCode", "ProcessCode", R::Cascade,
       R::Restrict},
      {&FLR01::desc(), &FLB10::desc(), "BreedCodeKey", "BreedCode", "BreedCode", R::Cascade,
       R::Restrict},
      {&FLR01::desc(), &FLA01::desc(), "BreedcodeKey", "BreedCode", "Breedcode", R::Cascade,
       R::Restrict},
      {&FLS01::desc(), &FLS10::desc(), "SaleSiteKey", "SaleSiteCode", "SaleSiteCode", R::Cascade,
       R::Restrict},
      {&FLS01::desc(), &FLB10::desc(), "SaleSiteDateKey", "SaleSiteCode", "SaleSiteCode",
       R::Cascade, R::Restrict},
      {&FLS01::desc(), &FLA01::desc(), "SaleSiteKey", "SaleSiteCode", "SaleSiteCode", R::Cascade,
       R::Restrict},
      {&FLS10::desc(), &FLT10::desc(), "SalegrAnimTrcdKey", "SalesGroup", "SalesGroup", R::Cascade,
       R::Restrict},
      {&FLS10::desc(), &FLT01::desc(), "SalesgrLookupKey", "SalesGroup", "SalesGroup", R::Cascade,
       R::Restrict},
      {&FLS10::desc(), &FLA01::desc(), "SalesGroupKey", "SalesGroup", "SalesGroup", R::Cascade,
       R::Restrict},
      {&FLS90::desc(), &FLT01::desc(), "PercentageKey", "InterestRate", "Percentage", R::Cascade,
       R::Restrict},
      {&FLT01::desc(), &FLT10::desc(), "DocNumKey", "DocumentNumber", "DocumentNumber", R::Restrict,
       R::Cascade},
      {&FLT01::desc(), &FLF10::desc(), "DocumentNoKey", "DocumentNumber", "DocumentNumber",
       R::Cascade, R::Restrict},
      {&FLT01::desc(), &FLT02::desc(), "DocumentNoKey", "DocumentNumber", "DocumentNumber",
       R::Cascade, R::Cascade},
      {&FLT90::desc(), &FLT10::desc(), "TransKey", "TrCode", "TrCode", R::Restrict, R::Restrict},
      {&FLT90::desc(), &FLT01::desc(), "TrCodeKey", "TrCode", "TrCode", R::None, R::None},
      {&FLU01::desc(), &FLF01::desc(), "FeedUnitKey", "UnitCode", "UnitCode", R::Cascade,
       R::Restrict},
      {&FLV01::desc(), &FLT10::desc(), "VetTreatmentKey", "TreatmentCode", "VetTreatCode",
       R::Cascade, R::Restrict},
      {&FLV01::desc(), &FLP02::desc(), "KeyTreatment", "TreatmentCode", "TreatCode", R::Cascade,
       R::Restrict},
      {&FLV01::desc(), &FLA03::desc(), "TreatmentCodeKey", "TreatmentCode", "TreatmentCode",
       R::Cascade, R::Restrict},
  };
  return rows;
}

// Index of the field `name` in `d`. A name the file lacks throws a logic_error naming the file's
// label and the field, so a misspelt table entry stops registration instead of linking through a
// negative index.
int field(const FileDesc& d, const char* name) {
  int i = d.fieldIndex(name);
  if (i < 0)
    throw std::logic_error(d.label + " has no field " + name);
  return i;
}

} // namespace

void registerRelations() {
  // call_once runs the lambda once per process. If the lambda throws, the flag stays unset and the
  // next call starts again from the first row, so the rows registered before the throw reach
  // registerRelation a second time.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const RelationRow& row : relationRows()) {
      // Filled from the row below: descriptors copied as pointers, names resolved to indexes.
      Relation r;
      r.parent = row.parent;
      r.child = row.child;
      // For the FLA10 to FLT10 row this is FLT10's index of the key named AccKey; the lookup goes
      // by the child's descriptor, never the parent's.
      r.childKey = row.child->keyIndex(row.childKey);
      if (r.childKey < 0)
        throw std::logic_error(row.child->label + " has no key " + row.childKey);
      // Both field lookups go through field(), so a missing name throws before anything of this
      // row is registered.
      r.parentField = field(*row.parent, row.parentField);
      r.childField = field(*row.child, row.childField);
      // The rules are copied first so that the adjustments below can override them for their one
      // row each.
      r.update = row.update;
      r.remove = row.remove;
      // Renaming an animal carries the new code into its history lines too, so that they are
      // never left without their animal; deleting an animal still leaves its history alone.
      if (row.parent == &FLA01::desc() && row.child == &FLHT10::desc())
        r.update = R::Cascade;
      // Interest rates are linked to the percentage of interest documents only: feeding documents
      // keep a live-mass percentage in the same field.
      if (row.parent == &FLS90::desc() && row.child == &FLT01::desc())
        r.governs = [](const void* rec) { return static_cast<const FLT01*>(rec)->TrCode == 5; };
      // A ration line belongs to its ration: one without it shows in no ration's lines and counts
      // in no ration's cost, so whatever writes a line is refused while its ration is not on file.
      if (row.parent == &FLF02::desc() && row.child == &FLF03::desc())
        r.parentRequired = true;
      // Each row that resolves becomes exactly one registered link, with its adjustments already
      // applied; the Relation is moved, so it is not used after this call.
      registerRelation(std::move(r));
    }
  });
}

} // namespace ptl
