#pragma once
// The keys typed while a field opens its picker. A picker takes a moment to read its list and
// show: what the user types meanwhile (the code being looked for, Enter to choose it) is held and
// typed into the picker's list once it is there, in order, so that the list's locator finds the
// record; until the picker has the keyboard itself, keys typed anywhere go to its list. The code
// typed ahead (what the field held when its list was asked for, then the keys typed meanwhile) is
// located as a whole, and an Enter typed ahead chooses only a record that shows it. Keys held
// for a picker that never opened go where they were typed. One field opens one
// picker: a second picker asked for while one is still opening does not open.

class QWidget;

namespace ptl {

// How a selection window opens, as far as the keys are concerned.
enum class PickerStart {
  Own,     // the first picker: it holds the keys typed while it opens
  Refused, // another picker is opening: this one does not open
  Nested,  // opened from a picker that has shown
};
// The selection window `picker` starts opening, from `field` (the focus when it was asked for):
// the keys typed into `picker` itself are its own from the start.
PickerStart startPicker(QWidget* field, QWidget* picker);
// The selection window's list is there and the window shows: the keys held go to it, and the keys
// typed until it has the keyboard follow them.
void pickerListReady(QWidget* list);
// The selection window that started as `how` has closed.
void finishPicker(PickerStart how);

} // namespace ptl
