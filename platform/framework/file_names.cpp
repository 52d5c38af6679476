#include "platform/framework/file_names.h"

#include "platform/base/user_language.h"

#include <algorithm>
#include <array>

namespace ptl {
namespace {

struct FileName {
  std::string_view label;
  std::string_view english;
  std::string_view afrikaans;
};

// As the menus and windows name them, so a message points to where the clerk finds the records.
constexpr std::array kFileNames{
    FileName{"FLA01", "Animals", "Diere"},
    FileName{"FLA02", "Animal weights", "Diermassas"},
    FileName{"FLA03", "Animal treatments", "Dierbehandelings"},
    FileName{"FLA10", "Accounts", "Rekeninge"},
    FileName{"FLA10A", "Accounts", "Rekeninge"},
    FileName{"FLA90", "Account types", "Rekeningtipes"},
    FileName{"FLB01", "Buyers", "Kopers"},
    FileName{"FLB10", "Purchases", "Aankope"},
    FileName{"FLC01", "Out clients", "Kliënte"},
    FileName{"FLC10", "Camps", "Kampe"},
    FileName{"FLF01", "Feeds", "Voere"},
    FileName{"FLF02", "Rations", "Rantsoene"},
    FileName{"FLF03", "Ration composition", "Rantsoensamestelling"},
    FileName{"FLF10", "Feeding", "Voeding"},
    FileName{"FLG01", "Grades", "Grade"},
    FileName{"FLH01", "Year-end closings", "Jaarafsluitings"},
    FileName{"FLHB10", "Historic purchases", "Historiese aankope"},
    FileName{"FLHS10", "Historic animals out", "Historiese diere uit"},
    FileName{"FLHT01", "Historic transactions", "Historiese transaksies"},
    FileName{"FLHT10", "Historic animal transactions", "Historiese diertransaksies"},
    FileName{"FLM01", "Months", "Maande"},
    FileName{"FLO01", "Left herd reasons", "Redes vir kudde verlaat"},
    FileName{"FLP01", "Vet treatments-mix", "Behandelingsmengsels"},
    FileName{"FLP02", "Vet treatments-mix composition", "Behandelingsmengsels se samestelling"},
    FileName{"FLR01", "Breeds", "Rasse"},
    FileName{"FLS01", "Sale sites", "Verkoopplekke"},
    FileName{"FLS10", "Sales groups", "Verkoopgroepe"},
    FileName{"FLT01", "Transactions", "Transaksies"},
    FileName{"FLT02", "Shared charges", "Gedeelde koste"},
    FileName{"FLT10", "Animal transactions", "Diertransaksies"},
    FileName{"FLT90", "Transaction types", "Transaksietipes"},
    FileName{"FLU01", "Units", "Eenhede"},
    FileName{"FLV01", "Vet treatments", "Veeartsenybehandelings"},
    FileName{"FLW90", "Scale imports", "Skaalinvoere"},
    FileName{"OVS90", "Data sets", "Datastelle"},
};

} // namespace

std::string shownFileName(std::string_view label, bool afrikaans) {
  const auto* found = std::find_if(kFileNames.begin(), kFileNames.end(),
                                   [label](const FileName& f) { return f.label == label; });
  if (found == kFileNames.end())
    return std::string(label);
  return std::string(afrikaans ? found->afrikaans : found->english);
}

std::string shownFileName(std::string_view label) {
  return shownFileName(label, userReadsAfrikaans());
}

} // namespace ptl
