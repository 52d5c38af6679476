#pragma once
// The transaction codes of documents (T01:TrCode) and lines (T10:TrCode): what each posting writes,
// and what the figures read back from the lines.

#include "platform/base/types.h"

namespace ptl {

enum TrCode : BYTE {
  kTrPurchase = 1,
  kTrSold = 2,
  kTrTreatmentMix = 3, // the document of a treatment mix; its lines are treatments
  kTrInterest = 5,
  kTrFeeding = 6,
  kTrTreatment = 7,
  kTrCampChange = 8,
  kTrWeighing = 9,
  kTrAdditionalDebit = 10,
  kTrAdditionalCredit = 11,
  kTrLeftHerd = 12,
  kTrSlaughtered = 13,
  kTrSlaughterIncome = 14,
  kTrOpening = 15, // the line that states an upgraded animal's totals
};

} // namespace ptl
