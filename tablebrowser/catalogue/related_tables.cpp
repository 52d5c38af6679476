/*
 * Builds the related-tables menu text and splits it into items at "|"; "|-|" goes only before the
 * first MANY:1 item after another item.
 */
#include "tablebrowser/catalogue/related_tables.h"

namespace ptl {

std::string relatedMenuText(const std::vector<RELATEDBROWSERQTYPE>& related) {
  std::string text;
  bool parentsBegun = false;
  for (const RELATEDBROWSERQTYPE& r : related) {
    const bool toParent = r.FILERELATIONTYPE.clip() == "MANY:1";
    std::string item = toParent ? "<<-->" : "<-->>";
    // The arrow is padded with blanks to seven characters before the name.
    item.resize(7, ' ');
    item += r.RELATEDFILENAME.clip();
    if (!text.empty())
      text += toParent && !parentsBegun ? "|-|" : "|";
    parentsBegun = parentsBegun || toParent;
    text += item;
  }
  return text;
}

std::vector<std::string> relatedMenuItems(const std::string& menuText) {
  return PROBROWSECLASS::EXTRACTFIELDTOQ(menuText, "|");
}

} // namespace ptl
