#pragma once
// The help viewer: the language's help file shown one topic at a time, opened at a window's
// topic, with links between topics, a way back and a search. The program's windows reach it
// through their Help buttons and F1; the frame through its Help menu and F1 on a menu item.

#include "app/help_topics.h"

#include <QDialog>

#include <functional>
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
  void showTopic(const std::string& helpFile, const std::string& topic) {
    showTopics(helpFile, {topic});
  }
  // Finds the next place the text occurs: further on this page, else on the pages that follow
  // (round to the contents and on), which it then shows.
  bool search(const QString& text);
  // The page shown before this one; false when there is none.
  bool back();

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

// One viewer for the whole program, made on demand as a window of the hooks' owner; null before
// the hooks are installed.
HelpViewer* helpViewer();
void showHelp(const std::string& topic);
void showHelp(const std::vector<std::string>& topics);

// Connects every procedure window's Help button and F1 key to the viewer at the window's topic,
// and F1 on a menu item of the frame to the item's topic. The viewer belongs to `owner` (the
// frame); `helpFile` names the help file of the moment (it follows the language).
void installHelpHooks(QWidget* owner, std::function<std::string()> helpFile);

} // namespace ptl
