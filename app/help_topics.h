#pragma once
// Which help topic a window or a menu item opens, and the help files read as topics.
//
// A topic is a section of a help file that starts with a level-2 heading holding one or more
// anchors (<a name="...">); the text before the first such heading is the contents. Anchors are
// matched in lower case. A window's section carries the window's procedure name as an anchor, and
// its help topic as well where that differs, so windows that share a help topic still open a
// section of their own.

#include <QString>

#include <string>
#include <vector>

namespace ptl {

struct MenuItem;
struct WindowIdentity;

// The anchor of a topic name: the name in lower case.
QString helpAnchor(const std::string& topic);

// The anchors a window's help looks for, most particular first: its procedure name, then its
// help topic.
std::vector<std::string> windowTopics(const WindowIdentity& identity);

// The topic of a menu item: the window it opens, or the topic of the frame's own command.
std::string menuItemTopic(const MenuItem& item);

// Topics of the frame itself.
inline constexpr const char* kContentsTopic = "contents";
inline constexpr const char* kMainTopic = "main";
inline constexpr const char* kHowToUseHelpTopic = "howtousehelp";

// A help file cut into its contents and its topics.
class HelpFile {
public:
  struct Topic {
    std::vector<QString> anchors; // lower case
    QString heading;              // plain text
    QString html;                 // the section, heading included
  };

  HelpFile() = default;
  explicit HelpFile(const QString& html);

  bool empty() const { return m_contents.isEmpty() && m_topics.empty(); }
  // The file's title and language ("en", "af"; "en" when the file names none).
  QString title() const { return m_title; }
  QString language() const { return m_language; }
  QString contentsHtml() const { return m_contents; }
  const std::vector<Topic>& topics() const { return m_topics; }

  // The topic holding the anchor; null when there is none ("contents" is not a topic).
  const Topic* find(const QString& anchor) const;
  // Every anchor a link of the file points at ("#name"), in lower case.
  std::vector<QString> links() const;
  // The links of the contents only.
  std::vector<QString> contentsLinks() const;

private:
  QString m_title;
  QString m_language = "en";
  QString m_contents;
  std::vector<Topic> m_topics;
};

} // namespace ptl
