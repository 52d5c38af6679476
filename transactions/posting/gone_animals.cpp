/*
 * Collects the animals whose lines a delete removed without them, merging notes for the same
 * animal and document, and words one warning per animal.
 */
#include "transactions/posting/gone_animals.h"

#include "platform/base/message_texts.h"

namespace ptl {

namespace {

// The warning for an animal not on file whose `lineCount` lines of the document went without it.
std::string animalGoneText(const std::string& animal, int lineCount, ULONG documentNumber) {
  const std::vector<std::string> values{animal, std::to_string(documentNumber),
                                        std::to_string(lineCount)};
  // The count chooses the text: one line is singular, and any other count uses the plural with the
  // number in place of %3.
  if (lineCount == 1)
    return userText("Animal %1 is not on file: its line of transaction %2 was deleted without it.",
                    values);
  return userText(
      "Animal %1 is not on file: its %3 lines of transaction %2 were deleted without it.", values);
}

} // namespace

// Notes are merged by code and document. Noting A2 twice for document 50 gives one entry with 2
// lines and one warning.
void noteGone(std::vector<GoneAnimal>& gone, const std::string& code, ULONG document, int lines) {
  for (GoneAnimal& g : gone)
    if (g.code == code && g.document == document) {
      g.lines += lines;
      return;
    }
  gone.push_back({code, document, lines});
}

std::vector<std::string> goneWarnings(const std::vector<GoneAnimal>& gone) {
  std::vector<std::string> out;
  for (const GoneAnimal& g : gone)
    out.push_back(animalGoneText(g.code, g.lines, g.document));
  return out;
}

} // namespace ptl
