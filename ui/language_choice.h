#pragma once
// The language choice: the languages of the language file as rows, the row highlighted when the
// choice opens, and what highlighting and choosing a row do. The window "Kies Taal" that shows it
// is in language_choice_window.h.

#include "ui/language_file.h"

#include <string>
#include <vector>

namespace ptl {

class LanguageChoice {
public:
  // The rows of pro100 (TaalSelQ) and the current language, read now.
  LanguageChoice();

  const std::vector<PRO100>& rows() const { return m_rows; }
  // The row highlighted when the choice opens: the current language's number taken as a row
  // position (-1 when there is no such row); without a current language the first row.
  int openingRow() const;
  // The choice opens in the highlighted row's language only when a language is current; else it
  // is shown as designed.
  bool opensInRowLanguage() const { return m_current != 0; }
  // A row was highlighted: the language file's buffer takes it, and the choice speaks its
  // language. Null for no row.
  const PRO100* highlight(int row);
  // A row was chosen: its language becomes current. No row (-1) changes nothing.
  void choose(int row);
  // Help: how to choose, naming the choose button by its caption (its "&" dropped), in a
  // message titled with the help button's caption.
  static void showHelp(std::string chooseCaption, const std::string& helpCaption);

private:
  const PRO100* row(int index) const;

  std::vector<PRO100> m_rows;
  SHORT m_current = 0;
};

} // namespace ptl
