#pragma once
// What an entry holds is selected as the user comes to it, so that what is typed replaces it
// rather than being added to it ("8" typed into "0.00" is 8, not 80.00): a number entry (its text
// aligned to the right) however it is entered, a click too, as a spreadsheet's cell; and the entry
// a window gives the focus as it opens (a new form filled from the one before). Tab selects any
// entry's text already.

namespace ptl {

// Watches the application's entries from now until it ends; once, whoever asks first.
void selectWhatEntriesHold();

} // namespace ptl
