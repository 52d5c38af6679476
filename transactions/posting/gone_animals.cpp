#include "transactions/posting/gone_animals.h"

#include "platform/base/user_language.h"

namespace ptl {

namespace {

// The warning for an animal not on file whose `lineCount` lines of the document went without it.
std::string animalGoneText(const std::string& animal, int lineCount, ULONG documentNumber) {
  const std::string number = std::to_string(documentNumber);
  const std::string count = std::to_string(lineCount);
  if (userReadsAfrikaans())
    return "Dier " + animal + " is nie op lêer nie: " +
           (lineCount == 1 ? "sy lyn van transaksie " + number + " is"
                           : "sy " + count + " lyne van transaksie " + number + " is") +
           " sonder dit geskrap.";
  return "Animal " + animal + " is not on file: " +
         (lineCount == 1 ? "its line of transaction " + number + " was"
                         : "its " + count + " lines of transaction " + number + " were") +
         " deleted without it.";
}

} // namespace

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
