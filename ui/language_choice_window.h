#pragma once
// The language-choice window "Kies Taal": the languages of the language file in a list; the window
// shows itself in the highlighted language, and choosing makes that language current (what the
// choice does is LanguageChoice's, language_choice.h).

#include "ui/language_choice.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace ptl {

class LanguageChoiceWindow : public QDialog {
  Q_OBJECT

public:
  explicit LanguageChoiceWindow(QWidget* parent = nullptr);

  QTreeWidget* list() const { return m_list; }
  // The rows of the list (TaalSelQ).
  const std::vector<PRO100>& rows() const { return m_choice.rows(); }

  // What the buttons do (public for tests).
  void choose();
  void showHelp();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Shows the window in the language of a row.
  void takeRow(int row);

  LanguageChoice m_choice;
  QTreeWidget* m_list = nullptr;
  QTabWidget* m_sheet = nullptr;
  QPushButton* m_select = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_help = nullptr;
};

// Opens the window modal on the calling thread and returns when it closes.
void runLanguageChoice();

} // namespace ptl
