/*
 * Checks that a code held in an animal record names an existing record in its own file: purchase
 * group, sale site, camp, left-herd, sales group or grade. The other file's state is saved and
 * restored around each look-up, so its buffer and position are left unchanged.
 */
#include "masters/tables/animals.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"

#include <cstring>
#include <string>
#include <vector>

namespace ptl {

namespace {

// A code of the animal that must be found in another file, unless blank.
struct CodeCheck {
  const char* field; // of the animal
  const FileDesc* file;
  const char* keyField;
  int key;
  const char* prompt; // names the field in the message
  const char* fileName;
};

const std::vector<CodeCheck>& codeChecks() {
  static const std::vector<CodeCheck> checks = {
      {"PurchaseGroup", &FLB10::desc(), "PurchaseGroup", FLB10::PurchaseGroupKey, "Purchase Group",
       "FLB10"},
      {"SaleSiteCode", &FLS01::desc(), "SaleSiteCode", FLS01::SaleSiteCodeKey, "Sale Site Code",
       "FLS01"},
      {"CampCode", &FLC10::desc(), "CampCode", FLC10::CampCodeKey, "Camp", "FLC10"},
      {"OutCode", &FLO01::desc(), "OutCode", FLO01::OutCodeKey, "Left Herd", "FLO01"},
      {"SalesGroup", &FLS10::desc(), "SalesGroup", FLS10::SalesGroupKey, "Sales Group", "FLS10"},
      {"GradeCode", &FLG01::desc(), "GradeCode", FLG01::GradeCodeKey, "Grade", "FLG01"}};
  return checks;
}

} // namespace

// `field` is 1-based: for a check whose field is at index 7, only field 8 is checked. Any file
// other than the animals file, and any field with no check, passes.
Level checkAnimalField(FileManager& animals, int field, bool handleErrors) {
  const FileDesc& d = animals.desc();
  if (&d != &FLA01::desc())
    return Level::Benign;
  for (const CodeCheck& check : codeChecks()) {
    if (d.fieldIndex(check.field) + 1 != field)
      continue;
    std::string code(clipped(fieldText(d, animals.buffer(), field - 1)));
    // A blank code, or "0", means no group and passes unchecked.
    if (code.empty() || code == "0")
      return Level::Benign; // a blank code (no group) passes
    FileManager& other = animals.session().manager(*check.file);
    FileManager::State saved = other.saveState();
    std::memset(other.buffer(), 0, check.file->recordSize);
    setFieldText(*check.file, other.buffer(), check.file->fieldIndex(check.keyField), code);
    Level found = other.tryFetch(check.key);
    other.restoreState(saved);
    if (found == Level::Benign)
      return Level::Benign;
    // Without error handling, a missing code yields User with no message shown.
    if (!handleErrors)
      return Level::User;
    ErrorHandler::Context c;
    c.field = check.prompt;
    c.message = check.fileName;
    // The message names the field's prompt and the file, and the handler's level is returned.
    return animals.errors().report(Msg::FieldNotInFile, c);
  }
  return Level::Benign;
}

} // namespace ptl
