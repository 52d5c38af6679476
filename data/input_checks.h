#pragma once
// The checks every posting and every set-up record makes of its own input before it writes,
// whatever its form checked: a form may be bypassed (a list edited in place, a change posted
// again, another program), and a negative price or a blank code stored once spoils every total
// and report built on it. Each refusal names the field by its prompt (`field`, without the colon)
// in the user's language (userText("Mass")); a refused posting writes nothing.

#include "data/posting_runner.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/base/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace ptl {

class Session;

// A number as messages and descriptions show it: no thousands marks, no trailing zeros.
std::string plainNumber(const Number& value);

// Why a value typed below 0 cannot be posted, naming its field (`field`, in the user's language):
// "Dosage: -3 cannot be below 0."; nothing for a value of 0 or more.
std::optional<std::string> belowZeroRefusal(const Number& value, const std::string& field);

// A value below 0 refused: "Interest rate: -12 cannot be below 0.". With `orZero` (a value that
// something is divided by, or without which the record means nothing) 0 is refused too: "Price:
// type a value above 0.". Posted otherwise.
PostingResult refusedBelowZero(const Number& value, const std::string& field, bool orZero = false);
// A value above `maximum` refused: "Dry matter %: 150 cannot be above 100.". Posted otherwise.
PostingResult refusedAbove(const Number& value, const Number& maximum, const std::string& field);
// A code left blank refused: "Code: it cannot be blank.". Posted otherwise.
PostingResult refusedBlank(std::string_view code, const std::string& field);

// A choice from a list not made (a record's type left 0) refused: "Account Type: choose one.".
// Posted otherwise.
PostingResult refusedUnchosen(bool chosen, const std::string& field);

// The text of a refusal, for a list that tells it itself; nothing when `checked` passed.
std::optional<std::string> refusalText(const PostingResult& checked);

// A date inside a closed-off year-end period refused: its lines went to the history files, and a
// line posted there now would be in no year's books. "Date: the year 2020 is closed off
// (01/03/2019 - 28/02/2020).|Nothing dated in it can be posted." Posted for any other date (and
// for no date). Failed with the store's text when the periods cannot be read (quietly when their
// file could not be opened: its handler told why): a date that could not be checked never passes.
PostingResult refusedInClosedYear(Session& session, LONG date,
                                  const std::string& field = userText("Date"));

} // namespace ptl
