/*
 * Chooses the paper for a locale by looking up its territory in a fixed list of territories that
 * use Letter.
 */
#include "platform/reporting/paper.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

namespace ptl::reporting {

Paper localePaper(const QLocale& locale) {
  static constexpr QLocale::Territory kLetterTerritories[] = {
      QLocale::UnitedStates, QLocale::Canada,     QLocale::Mexico,    QLocale::Belize,
      QLocale::Guatemala,    QLocale::ElSalvador, QLocale::Nicaragua, QLocale::CostaRica,
      QLocale::Panama,       QLocale::PuertoRico, QLocale::Chile,     QLocale::Colombia,
      QLocale::Venezuela,    QLocale::Philippines};
  // A territory found in the list gives kLetter; any other territory, including AnyTerritory, is
  // not in the list and gives kA4.
  return std::find(std::begin(kLetterTerritories), std::end(kLetterTerritories),
                   locale.territory()) != std::end(kLetterTerritories)
             ? kLetter
             : kA4;
}

} // namespace ptl::reporting
