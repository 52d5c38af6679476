/*
 * Decides whether a row of the camps, grades, left-herd reasons or sale-sites tables may be
 * written. A row counts as complete when its code and description are not empty after clipping. A
 * grade also needs a price that is not zero.
 */
#include "masters/tables/code_tables.h"

#include "data/input_checks.h"
#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"

#include <string_view>

namespace ptl {

namespace {

bool blank(std::string_view s) {
  return clipped(s).empty();
}

} // namespace

bool campComplete(const FLC10& camp) {
  return !blank(camp.CampCode.view()) && !blank(camp.CampDesc.view());
}

bool gradeComplete(const FLG01& grade) {
  return !blank(grade.GradeCode.view()) && !blank(grade.Description.view()) &&
         !grade.SalesUnitPrice.isZero();
}

// Only a negative price is refused here. A zero price already fails gradeComplete.
PostingResult gradeRefusal(const FLG01& grade) {
  return refusedBelowZero(grade.SalesUnitPrice.value(), userText("Sales Unit Price"));
}

bool leftHerdReasonComplete(const FLO01& reason) {
  return !blank(reason.OutCode.view()) && !blank(reason.Description.view());
}

bool saleSiteComplete(const FLS01& site) {
  return !blank(site.SaleSiteCode.view()) && !blank(site.Description.view());
}

} // namespace ptl
