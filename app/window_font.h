#pragma once
// The user's window font applied to a window, and read from and stored in the settings.

class QFont;
class QWidget;

namespace ptl {

class IniManager;

// Applies the chosen font to the window, keeping the window's own value wherever a setting is
// blank or -1. Does nothing while the font kit is disabled.
void applyAnyFont(QWidget* window);
// The window's font with the chosen settings laid over it.
QFont chosenFont(const QFont& own);

// Reads the font settings once per process (the bit value 4 of the save flags marks it done);
// a missing key leaves the value as it was.
void fetchAnyFont(IniManager& ini);
// Makes the font the chosen one and, when the save flags say so, stores it.
void storeAnyFont(const QFont& font, IniManager& ini);

} // namespace ptl
