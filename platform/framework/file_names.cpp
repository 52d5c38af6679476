/*
 * Turns a data file's label into the name its records go by in the menus and windows, in English
 * or Afrikaans, for messages that name a file. A fixed table pairs each label with its English
 * name, and that English text is also the key the message texts translate from. A label the table
 * lacks is returned just as it was given, so a message still names something.
 */
#include "platform/framework/file_names.h"

#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include <algorithm>
#include <array>

namespace ptl {
namespace {

// One row of the table: `label` is matched exactly, with case counted, and `english` is both the
// English name and the key textIn looks up.
struct FileName {
  std::string_view label;
  const char* english; // its Afrikaans is in the message texts
};

// As the menus and windows name them, so a message points to where the clerk finds the records.
constexpr std::array kFileNames{
    FileName{"FLA01", messageEnglish("Animals")},
    FileName{"FLA02", messageEnglish("Animal weights")},
    FileName{"FLA03", messageEnglish("Animal treatments")},
    FileName{"FLA10", messageEnglish("Accounts")},
    FileName{"FLA10A", messageEnglish("Accounts")},
    FileName{"FLA90", messageEnglish("Account types")},
    FileName{"FLB01", messageEnglish("Buyers")},
    FileName{"FLB10", messageEnglish("Purchases")},
    FileName{"FLC01", messageEnglish("Out clients")},
    FileName{"FLC10", messageEnglish("Camps")},
    FileName{"FLF01", messageEnglish("Feeds")},
    FileName{"FLF02", messageEnglish("Rations")},
    FileName{"FLF03", messageEnglish("Ration composition")},
    FileName{"FLF10", messageEnglish("Feeding")},
    FileName{"FLG01", messageEnglish("Grades")},
    FileName{"FLH01", messageEnglish("Year-end closings")},
    FileName{"FLHB10", messageEnglish("Historic purchases")},
    FileName{"FLHS10", messageEnglish("Historic animals out")},
    FileName{"FLHT01", messageEnglish("Historic transactions")},
    FileName{"FLHT10", messageEnglish("Historic animal transactions")},
    FileName{"FLM01", messageEnglish("Months")},
    FileName{"FLO01", messageEnglish("Left herd reasons")},
    FileName{"FLP01", messageEnglish("Vet treatments-mix")},
    FileName{"FLP02", messageEnglish("Vet treatments-mix composition")},
    FileName{"FLR01", messageEnglish("Breeds")},
    FileName{"FLS01", messageEnglish("Sale sites")},
    FileName{"FLS10", messageEnglish("Sales groups")},
    FileName{"FLT01", messageEnglish("Transactions")},
    FileName{"FLT02", messageEnglish("Shared charges")},
    FileName{"FLT10", messageEnglish("Animal transactions")},
    FileName{"FLT90", messageEnglish("Transaction types")},
    FileName{"FLU01", messageEnglish("Units")},
    FileName{"FLV01", messageEnglish("Vet treatments")},
    FileName{"FLW90", messageEnglish("Scale imports")},
    FileName{"OVS90", messageEnglish("Data sets")},
};

} // namespace

// Searches the table front to back, and FLA10 and FLA10A both come out as Accounts. For example,
// ("FLC10", false) finds Camps and returns textIn(1, "Camps").
std::string shownFileName(std::string_view label, bool afrikaans) {
  const auto* found = std::find_if(kFileNames.begin(), kFileNames.end(),
                                   [label](const FileName& f) { return f.label == label; });
  if (found == kFileNames.end())
    return std::string(label);
  // Language 2 asks for the Afrikaans text and 1 for the English.
  return textIn(afrikaans ? 2 : 1, found->english); // the texts: messageEnglish
}

// Takes the language from the user's setting at each call, so a changed setting shows in the next
// message.
std::string shownFileName(std::string_view label) {
  return shownFileName(label, userReadsAfrikaans());
}

} // namespace ptl
