/*
 * Holds the table of every ControlType code with its name and the three flags ControlTypeList
 * defines. The table is built once on the first call, and each later call returns that same
 * object.
 */
#include "ui/control_types.h"

namespace ptl {

const ControlTypeList& qtControlTypes() {
  namespace T = ControlType;
  // Twenty-two rows; LIST, SPIN, CUSTOM, DROPLIST, DROPCOMBO, PROGRESS, SLIDER and SHEET carry 0
  // in the first flag.
  static const ControlTypeList types = {
      {T::String, "STRING", 1, 1, 1},
      {T::Entry, "ENTRY", 1, 1, 1},
      {T::Button, "BUTTON", 1, 1, 1},
      {T::Prompt, "PROMPT", 1, 1, 1},
      {T::Check, "CHECK", 1, 1, 1},
      {T::Group, "GROUP", 1, 1, 1},
      {T::List, "LIST", 0, 1, 1},
      {T::Spin, "SPIN", 0, 1, 1},
      {T::Text, "TEXT", 1, 1, 1},
      {T::Custom, "CUSTOM", 0, 1, 1},
      {T::Menu, "MENU", 1, 1, 1},
      {T::Item, "ITEM", 1, 1, 1},
      {T::Radio, "RADIO", 1, 1, 1},
      {T::Application, "APPLICATION", 1, 1, 1},
      {T::Window, "WINDOW", 1, 1, 1},
      {T::DropList, "DROPLIST", 0, 1, 1},
      {T::DropCombo, "DROPCOMBO", 0, 1, 1},
      {T::Progress, "PROGRESS", 0, 1, 1},
      {T::Slider, "SLIDER", 0, 1, 1},
      {T::Sheet, "SHEET", 0, 1, 1},
      {T::Tab, "TAB", 1, 1, 1},
      {T::Toolbar, "TOOLBAR", 1, 1, 1},
  };
  return types;
}

} // namespace ptl
