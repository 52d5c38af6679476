#pragma once
// The "Enter cost" dialog that asks one animal's cost: the animal's code shown, the cost typed,
// OK or Cancel. The additional transactions (ASKAMOUNT) and the animals booked out (OUTPRICEFORM)
// ask it, each under its own procedure name.

#include "platform/base/decimal.h"
#include "platform/framework/session.h"

#include <string>

namespace ptl {

// How the dialog shows the animal's code: a label of its first six characters, with icons on the
// buttons, or a read-only field of the whole code.
enum class CostPromptLook { CodeLabel, CodeField };

struct CostPrompt {
  std::string procedure; // the window's own name: its INI section and the translator's
  CostPromptLook look = CostPromptLook::CodeLabel;
};

// The cost typed for the animal, or 0 when the user cancels. A cost of 0 is refused with a message
// and the dialog waits for another; `preset` stands in the entry as it opens.
Number askCost(Session& session, const CostPrompt& prompt, const std::string& animalCode,
               const Number& preset = Number());

} // namespace ptl
