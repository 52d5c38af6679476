#pragma once
// The control types of our window layer: the type code the translator records for each kind of
// Qt control (translator_windows.h says which is which), and which of their texts a shipped
// language file lets be translated.

#include "platform/base/types.h"
#include "ui/translator_definition.h"

namespace ptl {

// Control type codes of our window layer (rows of pro110 name them).
namespace ControlType {
inline constexpr LONG String = 2;  // QLabel
inline constexpr LONG Entry = 8;   // QLineEdit
inline constexpr LONG Button = 9;  // QPushButton, QToolButton
inline constexpr LONG Prompt = 10; // QLabel with a buddy
inline constexpr LONG Check = 12;  // QCheckBox
inline constexpr LONG Group = 13;  // QGroupBox
inline constexpr LONG List = kTypeList;
inline constexpr LONG Spin = 16;   // spin boxes, date and time edits
inline constexpr LONG Text = 17;   // QTextEdit, QPlainTextEdit
inline constexpr LONG Custom = 18; // calendars, charts, graphics views
inline constexpr LONG Menu = kTypeMenu;
inline constexpr LONG Item = kTypeMenuItem;
inline constexpr LONG Radio = 21;                 // QRadioButton
inline constexpr LONG Application = 24;           // QMainWindow (a frame)
inline constexpr LONG Window = 25;                // any other window
inline constexpr LONG DropList = kTypeDropList;   // QComboBox
inline constexpr LONG DropCombo = kTypeDropCombo; // editable QComboBox
inline constexpr LONG Progress = 35;
inline constexpr LONG Slider = 36;
inline constexpr LONG Sheet = 37;   // QTabWidget, a QTabBar of its own
inline constexpr LONG Tab = 38;     // one tab
inline constexpr LONG Toolbar = 42; // QToolBar
} // namespace ControlType

// The control types above with the texts a language file normally lets be translated: what a
// shipped language file's pro110 holds.
const ControlTypeList& qtControlTypes();

} // namespace ptl
