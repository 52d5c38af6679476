/*
 * Turns Qt key presses on a type-ahead list into TypeAhead calls. typeAheadKey sorts one key into
 * Choose, Searched or Other and works out the row to select, takeTypeAheadKey wraps it for an
 * event filter that calls the window's callbacks, and showTypeAhead mirrors the search into two
 * labels.
 */
#include "tablebrowser/catalogue/type_ahead_windows.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace ptl {

TypeAheadKey typeAheadKey(TypeAhead& search, const QKeyEvent& key, int current, int* row) {
  // Keypad and Shift are masked out so a shifted letter or a keypad digit still counts as typed
  // alone, while Ctrl or Alt make the key Other.
  const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  // A row below 1 (nothing highlighted) is taken as row 1, and *row is set at once so Choose and
  // Other report it too.
  current = std::max(current, 1);
  *row = current;
  switch (key.key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return TypeAheadKey::Choose;
  case Qt::Key_Backspace:
    *row = search.backspace(current);
    return TypeAheadKey::Searched;
  case Qt::Key_F3:
    *row = search.next(current);
    return TypeAheadKey::Searched;
  case Qt::Key_Home:
    if (mods == Qt::ControlModifier) {
      *row = 1;
      search.clear();
      return TypeAheadKey::Searched;
    }
    return TypeAheadKey::Other;
  default:
    break;
  }
  const QString text = key.text();
  // Only one ASCII letter or digit is typed; the check below 128 keeps the cast to char lossless.
  if (mods == Qt::NoModifier && text.size() == 1 && text[0].unicode() < 128 &&
      text[0].isLetterOrNumber()) {
    *row = search.type(static_cast<char>(text[0].unicode()), current);
    return TypeAheadKey::Searched;
  }
  return TypeAheadKey::Other;
}

bool takeTypeAheadKey(TypeAhead& search, QEvent* event, int current,
                      const std::function<void()>& choose, const std::function<void(int)>& moved) {
  if (event->type() != QEvent::KeyPress)
    return false;
  int row = 0;
  switch (typeAheadKey(search, *static_cast<QKeyEvent*>(event), current, &row)) {
  case TypeAheadKey::Choose:
    choose();
    return true;
  case TypeAheadKey::Searched:
    moved(row);
    return true;
  case TypeAheadKey::Other:
    break;
  }
  return false;
}

void showTypeAhead(const TypeAhead& search, QLabel* text, QLabel* prompt) {
  text->setText(QString::fromStdString(search.text()));
  prompt->setEnabled(search.active());
}

} // namespace ptl
