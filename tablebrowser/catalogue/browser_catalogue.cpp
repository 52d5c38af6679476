/*
 * Builds one browse object for each catalogue file that the data dictionary knows, links those
 * objects through the dictionary's relations, and then gives each one fixed working settings. The
 * constructor finds each catalogue label among the dictionary files and initialises a
 * PROBROWSECLASS with the session's relation and manager for that file. It stores the object in
 * m_objects under its label. Each object receives the address of m_list during INIT, but m_list is
 * filled only after every object exists. find returns the object for a label, or null.
 */
#include "tablebrowser/catalogue/browser_catalogue.h"

#include "data/dictionary.h"
#include "platform/framework/relations.h"
#include "platform/framework/session.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <algorithm>

namespace ptl {

// Each entry reads as file label, prefix, key label and locator field label. The table is built on
// the first call and shared by all later callers.
const std::vector<CatalogueFile>& catalogueFiles() {
  static const std::vector<CatalogueFile> files = {
      {"FLC01", "C01", "C01:ClientsCodeKey", "C01:ClientsCode"},
      {"FLH01", "H01", "H01:YearEndNumKey", "H01:YearEndNumber"},
      {"FLA02", "A02", "A02:AnimalDateKey", "A02:AnimalCode"},
      {"FLA03", "A03", "A03:AnimalDateKey", "A03:AnimalCode"},
      {"FLS01", "S01", "S01:SaleSiteCodeKey", "S01:SaleSiteCode"},
      {"FLP01", "P01", "P01:ProcessCodeKey", "P01:ProcessCode"},
      {"FLB10", "B10", "B10:PurchaseGroupKey", "B10:PurchaseGroup"},
      {"FLS10", "S10", "S10:SalesGroupKey", "S10:SalesGroup"},
      {"FLO01", "O01", "O01:OutCodeKey", "O01:OutCode"},
      {"FLG01", "G01", "G01:GradeCodeKey", "G01:GradeCode"},
      {"FLC10", "C10", "C10:CampCodeKey", "C10:CampCode"},
      {"FLA01", "A01", "A01:AnimalCodeKey", "A01:AnimalCode"},
      {"FLT01", "T01", "T01:DocumentNoKey", "T01:DocumentNumber"},
      {"FLF10", "F10", "F10:FeedingNoKey", "F10:FeedingNo"},
      {"FLA10", "A10", "A10:AccCodeKey", "A10:AccCode"},
      {"FLHB10", "HB10", "HB10:PURCHASEGROUPKEY", "HB10:PURCHASEGROUP"},
      {"FLHT01", "HT01", "HT01:DOCUMENTNOKEY", "HT01:DOCUMENTNUMBER"},
      {"FLHT10", "HT10", "HT10:ANIMDATEKEY", "HT10:ANIMALCODE"},
      {"FLHS10", "HS10", "HS10:SALESGROUPKEY", "HS10:SALESGROUP"},
      {"FLM01", "M01", "M01:MonthDescKey", "M01:MonthDesc"},
      {"FLA90", "A90", "A90:AccTypeKey", "A90:AccType"},
      {"FLT90", "T90", "T90:TrCodeKey", "T90:TrCode"},
      {"FLF01", "F01", "F01:FeedCodeKey", "F01:FeedCode"},
      {"FLF02", "F02", "F02:RationCodeKey", "F02:RationCode"},
      {"FLF03", "F03", "F03:RationCodeKey", "F03:RationCode"},
      {"FLB01", "B01", "B01:BuyersCodeKey", "B01:BuyersCode"},
      {"FLT02", "T02", "T02:DocumentNoKey", "T02:DocumentNumber"},
      {"FLV01", "V01", "V01:TreatmentCodeKey", "V01:TreatmentCode"},
      {"FLS90", "S90", "S90:RateNumberKey", "S90:RateNumber"},
      {"FLW01", "W01", "W01:AccCodeKey", "W01:AccCode"},
      {"OVS90", "OV90", "OV90:DataSetNumberKey", "OV90:DataSetNumber"},
      {"FLW90", "W90", "W90:ProgNumberKey", "W90:ProgNumber"},
      {"FLT10", "T10", "T10:AnimDateKey", "T10:AnimalCode"},
      {"FLP02", "P02", "P02:KeyProcessComp", "P02:ProcessCode"},
      {"FLR01", "R01", "R01:KeyBreedCode", "R01:BreedCode"},
      {"FLU01", "U01", "U01:UnitCodeKey", "U01:UnitCode"},
      {"FLA10A", "A10A", "A10A:AccCodeKey", "A10A:AccCode"},
  };
  return files;
}

bool browsable(const std::string& label) {
  // Any label not listed here, including an unknown one, counts as browsable. The comparison is
  // case-sensitive, which is why both spellings appear.
  return label != "FLW02" && label != "Ovsy01" && label != "OVSY01";
}

namespace {

// Searches the dictionary's files in order for an exact label match. It returns null when nothing
// matches, and the constructor then skips that catalogue entry.
const FileDesc* fileOf(const std::string& label) {
  for (const FileDesc* f : dictionaryFiles())
    if (f->label == label)
      return f;
  return nullptr;
}

// The files whose records guard the year-end closing and the list of data sets: shown, never
// written through the browser.
bool readOnlyFile(const std::string& label) {
  return label == "FLW90" || label == "OVS90";
}

// The parent's key over its linking field: the key made of that field alone, else the first key
// that starts with it.
int parentKey(const FileDesc& parent, int field) {
  // The first pass wants a key made of the field alone. For example, field 3 matches a key with
  // components {3} but not {3,5}.
  for (std::size_t k = 0; k < parent.keys.size(); ++k)
    if (parent.keys[k].components == std::vector<int>{field})
      return static_cast<int>(k);
  // The second pass accepts the first key whose leading component is the field, so {3,5} qualifies
  // here.
  for (std::size_t k = 0; k < parent.keys.size(); ++k)
    if (!parent.keys[k].components.empty() && parent.keys[k].components.front() == field)
      return static_cast<int>(k);
  // Returns -1 when no key starts with the field. That value is still passed to ADDRELATEDBROWSER
  // on both sides.
  return -1;
}

} // namespace

// Replaces whatever INIT set for these members with fixed values. For the two read-only files, the
// insert, change and delete permissions granted just above are withdrawn again.
void BrowserCatalogue::applyWorkingSettings(PROBROWSECLASS& b) {
  b.DEBUGON = 0;
  b.DEBUGOUTPUTON = 0;
  b.OPENMAXIMIZED = 0;
  b.GRIDON = 1;
  b.COLUMNSORTING = 1;
  b.COLUMNWARNING = 0;
  b.LINEHEIGHT = 10;
  b.COLUMNWIDTH = 60;
  b.ALLOWINSERT = 1;
  b.ALLOWCHANGE = 1;
  b.ALLOWDELETE = 1;
  b.FILELOADEDMAX = 256;
  b.CONFIRMSAVE = 1;
  b.CASCADEUPDATES = 2;
  if (readOnlyFile(b.FILELABEL.str())) {
    b.READONLY = 1;
    b.ALLOWINSERT = 0;
    b.ALLOWCHANGE = 0;
    b.ALLOWDELETE = 0;
  }
}

BrowserCatalogue::BrowserCatalogue(Session& session, PRODICTIONARYCLASS& dictionary,
                                   PROATTRIBUTECLASS* settings, IniManager* ini,
                                   ErrorHandler* errors) {
  for (const CatalogueFile& cf : catalogueFiles()) {
    const FileDesc* desc = fileOf(cf.label);
    // An entry gets no object if its label has no dictionary file or SETTOFIELDQ fails. find then
    // returns null for that label.
    if (!desc || !dictionary.SETTOFIELDQ(cf.label))
      continue;
    auto object = std::make_unique<PROBROWSECLASS>(session.userPort());
    // The field queue is read only after SETTOFIELDQ has succeeded for this label.
    FieldDefQueue* fields = dictionary.FILEDEFQ()->buffer.FIELDQ.get();
    object->INIT(cf.label, &session.relation(*desc), &session.manager(*desc),
                 desc->keyIndex(cf.key), desc->fieldIndex(cf.locator), fields, cf.prefix, &m_list,
                 settings, ini, errors);
    // The catalogue labels are all distinct, so each assignment adds a new entry and never
    // replaces one.
    m_objects[cf.label] = std::move(object);
  }
  // One label and pointer pair is added per built object. The unique_ptrs in m_objects keep owning
  // the objects.
  for (auto& [label, object] : m_objects)
    m_list.push_back({label, object.get()});

  // The relations as the dictionary registers them, each on both of its files.
  for (const Relation* r : allRelations()) {
    // Either side may be null when its file has no browse object. The relation is then added only
    // to the side that exists, with a null partner pointer.
    PROBROWSECLASS* parent = find(r->parent->label);
    PROBROWSECLASS* child = find(r->child->label);
    const std::string parentField = r->parent->fieldLabel(r->parentField);
    const std::string childField = r->child->fieldLabel(r->childField);
    // The key is computed once. It serves as the parent's own key in the 1:MANY call and as the
    // far key in the MANY:1 call.
    const int pKey = parentKey(*r->parent, r->parentField);
    if (parent)
      parent->ADDRELATEDBROWSER(r->child->label, "1:MANY", parentField, childField, pKey,
                                r->parentField, r->childKey, r->childField, child);
    // This mirrors the call above, with own and far labels, fields, keys and field numbers
    // swapped.
    if (child)
      child->ADDRELATEDBROWSER(r->parent->label, "MANY:1", childField, parentField, r->childKey,
                               r->childField, pKey, r->parentField, parent);
  }
  // Runs after INIT for every object, so these fixed values win over INIT's values for the same
  // members.
  for (auto& [label, object] : m_objects)
    applyWorkingSettings(*object);
}

// Returns null for labels without an object, whether skipped in the constructor or not in the
// catalogue.
PROBROWSECLASS* BrowserCatalogue::find(const std::string& label) {
  auto it = m_objects.find(label);
  return it == m_objects.end() ? nullptr : it->second.get();
}

} // namespace ptl
