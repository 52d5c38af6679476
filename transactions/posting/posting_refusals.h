#pragma once
// A posting's refusals of what its form left out: a field empty or 0, a code not on file.

#include "data/posting_runner.h"

#include <string_view>

namespace ptl {

class FileManager;

// What a posting form's field lacks when OK is pressed.
enum class Lack : BYTE { Date, AboveZero, Choice, Text };
// The refusal of a posting for a field left empty or 0, naming the field by its English prompt
// (without the colon, marked messageEnglish: its Afrikaans comes from the message texts) in the
// user's language: "Kgs' feed: type a value above 0.", "Start date: type a date.", "Out Type:
// choose one.", "Account: it cannot be blank.". The form shows it and puts the focus on the field.
PostingResult refusedLacking(const char* english, Lack what);

// The code a posting takes from another file (an account, a camp, a ration, a treatment), checked
// by the posting itself whatever its form checked: blank, it is refused as refusedLacking(...,
// Lack::Text) is; not on `file` (a record whose key `key` starts with it), it is refused naming the
// field: "Account: "X" is not on file.|Choose one from the list.". Posted when the file holds it.
// A file that cannot be opened fails quietly (its handler told why), one that cannot be read
// fails with the store's text: a code that could not be looked for never passes.
PostingResult refusedUnlessOnFile(FileManager& file, int key, std::string_view code,
                                  const char* english);

} // namespace ptl
