/*
 * Registers each data file's record type and hooks set-up callbacks that run against a file's
 * FileManager: disk names taken from Globals settings, default values written into new records,
 * and field validators that look a code up in another file. registerDictionary does all of this
 * inside std::call_once, so later calls add nothing. The Dictionary type list feeds both
 * dictionaryFiles and the registration, so the two share one order.
 */
#include "data/dictionary.h"

#include "data/globals.h"
#include "data/relations.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"

#include <algorithm>
#include <mutex>

namespace ptl {

namespace {

// The one list of the dictionary's record types, in the order of the file list.
template <class... R> struct RecordTypes {
  // Expands the pack to the address of each type's desc(), in the order the types are listed.
  static std::vector<const FileDesc*> descs() { return {&R::desc()...}; }
  // A comma fold: registerRecordType runs once per type, left to right.
  static void registerAll() { (registerRecordType<R>(), ...); }
};
using Dictionary =
    RecordTypes<FLA01, FLA02, FLA03, FLT01, FLT10, FLT02, FLT90, FLM01, FLH01, FLB10, FLS10, FLA10,
                FLA10A, FLA90, FLB01, FLC01, FLC10, FLG01, FLO01, FLS01, FLV01, FLP01, FLP02, FLR01,
                FLU01, FLS90, FLF01, FLF02, FLF03, FLF10, FLHT01, FLHT10, FLHB10, FLHS10, OVS90,
                OVSY01, FLW90, FLW01, FLW02>;

// The name a file takes from a setting, read at each open; the file's own name while the setting
// is blank (before the control files are set).
void nameFrom(const FileDesc& desc, String<1024> Globals::*setting) {
  registerFileSetup(desc, [setting, own = desc.diskName](FileManager& fm) {
    // The source is a callable, so the setting is read whenever the manager asks for its name
    // rather than once here. The member pointer picks the setting, for example &Globals::A90 reads
    // g.A90, and a blank setting falls back to the descriptor's own diskName.
    fm.setDiskNameSource([setting, own] {
      std::string name = globals().read([setting](const Globals& g) { return (g.*setting).str(); });
      return name.empty() ? own : name;
    });
  });
}

// A code that must be blank or found in another file by its key. Field numbers count from 1.
struct CodeCheck {
  // Counted from 1, because checkCode reads it as field - 1. Example: FLS90 field 3 is AccCode, at
  // index 2.
  int field;
  const FileDesc* lookup;
  // In the form fieldIndex returns, and passed to setFieldText unchanged.
  int lookupKeyField;
  int lookupKey;
  const char* prompt;
  const char* fileName;
};

// Returns Benign for a blank code or for one found through lookupKey. Otherwise it returns the
// fetch's own level when handleErrors is false, or the level of a FieldNotInFile report when it is
// true.
Level checkCode(FileManager& fm, const CodeCheck& check, bool handleErrors) {
  const FileDesc& d = fm.desc();
  fm.errors().setField(check.prompt);
  std::string code = fieldText(d, fm.buffer(), check.field - 1);
  if (clipped(code).empty())
    return Level::Benign; // a blank code passes
  FileManager& other = fm.session().manager(*check.lookup);
  // The probe sets the other manager's key field and fetches through it. Restoring the state
  // before any return or report leaves that manager as its own caller left it.
  FileManager::State saved = other.saveState();
  setFieldText(*check.lookup, other.buffer(), check.lookupKeyField, code);
  Level found = other.tryFetch(check.lookupKey);
  other.restoreState(saved);
  if (found == Level::Benign)
    return Level::Benign;
  if (!handleErrors)
    return found;
  ErrorHandler::Context c;
  c.field = check.prompt;
  c.message = check.fileName;
  return fm.errors().report(Msg::FieldNotInFile, c);
}

// The checks are copied into the validator. The first check whose number matches decides, and a
// field with no check passes as Benign.
void checkFields(const FileDesc& desc, std::vector<CodeCheck> checks) {
  registerFileSetup(desc, [checks](FileManager& fm) {
    fm.VALIDATEFIELDSERVER = [checks](FileManager& m, int field, bool handleErrors) {
      for (const auto& c : checks)
        if (c.field == field)
          return checkCode(m, c, handleErrors);
      return Level::Benign;
    };
  });
}

// The record pointer handed to PRIMEFIELDS must point to an R, since it is cast without a check.
template <class R> void primeFields(void (*prime)(R&)) {
  registerFileSetup(R::desc(), [prime](FileManager& fm) {
    fm.PRIMEFIELDS = [prime](void* rec) { prime(*static_cast<R*>(rec)); };
  });
}

} // namespace

const std::vector<const FileDesc*>& dictionaryFiles() {
  static const std::vector<const FileDesc*> files = Dictionary::descs();
  return files;
}

void registerDictionary() {
  static std::once_flag once;
  // Record types are registered before relations and before any set-up is added.
  std::call_once(once, [] {
    Dictionary::registerAll();
    registerRelations();
    nameFrom(FLA90::desc(), &Globals::A90);
    nameFrom(FLT90::desc(), &Globals::T90);
    nameFrom(OVS90::desc(), &Globals::OV90);
    nameFrom(FLW01::desc(), &Globals::W01);

    primeFields<FLS10>([](FLS10& r) {
      r.OutType = 1;
      r.PricePer = 1;
    });
    primeFields<FLB10>([](FLB10& r) {
      r.PriceSplit = "2";
      r.MassPer = r.PricePer = r.AddCostPer = r.SexPer = r.CampPer = r.BreedPer = r.PrefixPer =
          r.NumberPer = 1;
    });
    primeFields<FLF02>([](FLF02& r) { r.CompType = 0; });

    checkFields(FLF10::desc(), {{5, &FLF02::desc(), FLF02::desc().fieldIndex("RationCode"),
                                 FLF02::RationCodeKey, "Which Ration Code", "FLF02"},
                                {6, &FLA10::desc(), FLA10::desc().fieldIndex("AccCode"),
                                 FLA10::AccCodeKey, "The account to book costs too", "FLA10"}});
    // Field 3 of FLS90 is AccCode, which is checked against FLA10 through AccCodeKey.
    checkFields(FLS90::desc(), {{3, &FLA10::desc(), FLA10::desc().fieldIndex("AccCode"),
                                 FLA10::AccCodeKey, "The interest charged account code", "FLA10"}});
  });
}

const char* fieldTypeName(FieldType type) {
  switch (type) {
  case FieldType::String:
    return "STRING";
  case FieldType::CString:
    return "CSTRING";
  case FieldType::Decimal:
    return "DECIMAL";
  case FieldType::Byte:
    return "BYTE";
  case FieldType::Short:
    return "SHORT";
  case FieldType::UShort:
    return "USHORT";
  case FieldType::Long:
    return "LONG";
  case FieldType::ULong:
    return "ULONG";
  case FieldType::SReal:
    return "SREAL";
  case FieldType::Real:
    return "REAL";
  }
  // Reached only for a value that matches no enumerator.
  return "";
}

} // namespace ptl
