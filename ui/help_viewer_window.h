#pragma once
// The help viewer: a help file shown one topic at a time, opened at a topic, with links between
// topics, a way back and a search. The programs' help files are shipped with the programs (the
// main program's "Pastrel.Hlp" and "Velmorn.Hlp"); a file of that name in the program directory
// is read instead.

#include "ui/help_file.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace ptl {

class HelpViewer : public QDialog {
  Q_OBJECT

public:
  explicit HelpViewer(QWidget* parent = nullptr);

  // Shows the help file (the one shipped with the program when the file is not there) at the
  // first of the topics it has; without any of them, the contents.
  void showTopics(const std::string& helpFile, const std::vector<std::string>& topics);
  // Finds the next place the text occurs: further on this page, else on the pages that follow
  // (round to the contents and on), which it then shows.
  bool search(const QString& text);
  // The page shown before this one; false when there is none.
  bool back();
  // Puts the cursor in the search field, for a search the user types.
  void startSearch();

  // The anchor shown ("contents" for the contents).
  std::string topic() const { return m_topic; }
  QTextBrowser* browser() const { return m_browser; }
  const HelpFile& file() const { return m_help; }

private:
  void load(const std::string& helpFile);
  void showPage(const QString& anchor, bool remember);
  void followLink(const QUrl& url);
  void applyLanguage();
  // The pages in reading order: the contents, then every topic by its first anchor.
  std::vector<QString> pages() const;
  QString pageText(const QString& anchor) const;

  QTextBrowser* m_browser;
  QLineEdit* m_search;
  QLabel* m_searchLabel;
  QPushButton* m_find;
  QPushButton* m_contents;
  QPushButton* m_back;
  QPushButton* m_close;
  std::string m_file;
  HelpFile m_help;
  std::string m_topic;
  std::vector<std::string> m_history;
};

// The text of a help file: the file itself, else the copy shipped with the program under the
// same name, else empty.
QString helpFileText(const std::string& helpFile);

} // namespace ptl
