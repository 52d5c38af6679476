#pragma once
// A help file read as topics.
//
// A topic is a section of a help file that starts with a level-2 heading holding one or more
// anchors (<a name="...">); the text before the first such heading is the contents. Anchors are
// matched in lower case.

#include <QString>

#include <string>
#include <vector>

namespace ptl {

// The anchor of a topic name: the name in lower case.
QString helpAnchor(const std::string& topic);

// Topics every help file has.
inline constexpr const char* kContentsTopic = "contents";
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
