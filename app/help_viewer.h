#pragma once
// The help viewer: the language's help file, opened at a window's topic, with a search. The
// program's windows reach it through their Help buttons and F1; the frame through its Help menu.

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QTextBrowser;

namespace ptl {

class HelpViewer : public QDialog {
  Q_OBJECT

public:
  explicit HelpViewer(QWidget* parent = nullptr);

  // Shows the help file (the one shipped with the program when the file is not there) at the
  // topic; an unknown or empty topic shows the contents.
  void showTopic(const std::string& helpFile, const std::string& topic);
  // Finds the next place the text occurs, from the top when nothing follows.
  bool search(const QString& text);

  std::string topic() const { return m_topic; }
  QTextBrowser* browser() const { return m_browser; }

private:
  QTextBrowser* m_browser;
  QLineEdit* m_search;
  std::string m_file;
  QString m_text;
  std::string m_topic;
};

// The text of a help file: the file itself, else the copy shipped with the program under the
// same name, else empty.
QString helpFileText(const std::string& helpFile);
// The anchor a topic has in the help file.
QString helpAnchor(const std::string& topic);

// One viewer for the whole program, made on demand as a window of the hooks' owner; null before
// the hooks are installed.
HelpViewer* helpViewer();
void showHelp(const std::string& topic);

// Connects every procedure window's Help button and F1 key to the viewer at the window's topic.
// The viewer belongs to `owner` (the frame); `helpFile` names the help file of the moment (it
// follows the language).
void installHelpHooks(QWidget* owner, std::function<std::string()> helpFile);

} // namespace ptl
