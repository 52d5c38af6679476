/*
 * Holds the language rows and the current language, both read at construction. It maps row
 * positions to the language file's buffer and to its current language.
 */
#include "ui/language_choice.h"

#include "platform/framework/user_port.h"

namespace ptl {

LanguageChoice::LanguageChoice()
    : m_rows(LanguageFile::instance().languages()), m_current(LanguageFile::instance().language()) {
}

const PRO100* LanguageChoice::row(int index) const {
  return index >= 0 && index < static_cast<int>(m_rows.size())
             ? &m_rows[static_cast<std::size_t>(index)]
             : nullptr;
}

int LanguageChoice::openingRow() const {
  // Language numbers count rows from 1: current 2 opens at row 1, current 0 at row 0, and a number
  // past the last row gives -1.
  const int wanted = m_current != 0 ? m_current - 1 : 0;
  return row(wanted) ? wanted : -1;
}

const PRO100* LanguageChoice::highlight(int index) {
  const PRO100* r = row(index);
  if (r)
    LanguageFile::instance().takeLanguageRow(*r);
  return r;
}

void LanguageChoice::choose(int index) {
  if (const PRO100* r = row(index)) {
    LanguageFile::instance().takeLanguageRow(*r);
    LanguageFile::instance().setLanguage(r->TAALNO);
  }
}

void LanguageChoice::showHelp(std::string chooseCaption, const std::string& helpCaption) {
  // Drops every "&", so "&Kies" becomes "Kies" in the message.
  std::erase(chooseCaption, '&');
  LanguageFile::instance().message("Choose a language in the list and press " + chooseCaption + ".",
                                   helpCaption, Icon::Information);
}

} // namespace ptl
