#pragma once
// How wide a list's column must be to show its heading and its values whole, in the list's font
// and the user's language.

#include <QString>

#include <functional>
#include <string>

class QFontMetrics;
class QHeaderView;
class QLineEdit;
class QTableView;
class QWidget;

namespace ptl {

// The width a heading takes in `header`: its words as the header draws them over a list whose
// row is highlighted (bold, as every heading over the highlighted row is), within the header's
// margins.
int headingRoom(const QHeaderView* header, const QString& text);

// The width of the widest text a value shown through `picture` can be, in `metrics`: a number
// with every digit and its sign the picture holds, the widest date or time of the picture, a
// digit pattern full of digits; a text picture's size in the widest capitals and digits for a
// code (up to 12 characters: codes are capitals and digits) and in average characters for a
// longer text (a name, a description); 0 for a text of any length.
int valueWidth(const QFontMetrics& metrics, const std::string& picture);
// The width a cell of `list` takes to show a value of `picture` whole, within the cell's margins.
int valueRoom(const QTableView* list, const std::string& picture);

// The width a line edit over a whole cell takes to show `text` (what is typed, or its empty text)
// whole, within its frame and margins.
int entryRoom(const QWidget* list, const QString& text);

// The width a window takes to show its title whole in its title bar, beside the bar's buttons;
// `title` as the window shows it.
int titleRoom(const QWidget* window, const QString& title);

// Keeps every shown column of `list` at least as wide as its heading and, for a list of records,
// its picture's widest value, and as `least` asks (a window's own least width of a column, 0 for
// none): now, when the translator gives the headings the words of the user's language and when the
// list is given another font. A column only ever widens.
void keepColumnsWhole(QTableView* list, std::function<int(int column)> least = {});

} // namespace ptl
