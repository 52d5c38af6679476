/*
 * Splits a help file's HTML into a contents part and topics, one per level-2 heading. Each topic
 * is indexed by the anchors named inside its heading. The constructor does all the parsing once
 * with regular expressions. find, links and contentsLinks then work only on the stored pieces,
 * comparing anchors trimmed and in lower case.
 */
#include "ui/help_file.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace ptl {

QString helpAnchor(const std::string& topic) {
  // Example: " HowToUseHelp " becomes "howtousehelp", which matches kHowToUseHelpTopic.
  return QString::fromStdString(topic).trimmed().toLower();
}

namespace {

std::vector<QString> anchorsIn(const QString& html) {
  // Matches only a name written in double quotes as the first attribute of <a>.
  static const QRegularExpression name(R"re(<a\s+name\s*=\s*"([^"]*)")re",
                                       QRegularExpression::CaseInsensitiveOption);
  std::vector<QString> anchors;
  for (auto it = name.globalMatch(html); it.hasNext();)
    anchors.push_back(it.next().captured(1).trimmed().toLower());
  return anchors;
}

std::vector<QString> linksIn(const QString& html) {
  // Only in-file links of the form href="#..." are collected, with the leading # dropped; links to
  // other files are skipped.
  static const QRegularExpression href(R"re(<a\s+href\s*=\s*"#([^"]*)")re",
                                       QRegularExpression::CaseInsensitiveOption);
  std::vector<QString> links;
  for (auto it = href.globalMatch(html); it.hasNext();)
    links.push_back(it.next().captured(1).trimmed().toLower());
  return links;
}

} // namespace

HelpFile::HelpFile(const QString& html) {
  static const QRegularExpression title("<title>(.*?)</title>",
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression lang(R"re(<html[^>]*\blang\s*=\s*"([^"]*)")re",
                                       QRegularExpression::CaseInsensitiveOption);
  // Matches lazily up to the first </body>, or to the end of the text when there is none; a file
  // without a body tag is used whole.
  static const QRegularExpression body("<body[^>]*>(.*?)(</body>|$)",
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression heading("<h2[^>]*>(.*?)</h2>",
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
  if (auto m = title.match(html); m.hasMatch())
    m_title = QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().trimmed();
  if (auto m = lang.match(html); m.hasMatch())
    m_language = m.captured(1).trimmed().toLower();
  QString text = html;
  if (auto m = body.match(html); m.hasMatch())
    text = m.captured(1);

  // Each level-2 heading starts a topic that runs to the next one.
  std::vector<std::pair<qsizetype, QRegularExpressionMatch>> starts;
  for (auto it = heading.globalMatch(text); it.hasNext();) {
    QRegularExpressionMatch m = it.next();
    starts.push_back({m.capturedStart(), m});
  }
  // Everything before the first heading is the contents; with no heading, the whole body is
  // contents and there are no topics.
  m_contents = text.left(starts.empty() ? text.size() : starts.front().first).trimmed();
  for (std::size_t i = 0; i < starts.size(); ++i) {
    qsizetype from = starts[i].first;
    // Example: "intro<h2>A</h2>x<h2>B</h2>y" yields contents "intro" and the topics "<h2>A</h2>x"
    // and "<h2>B</h2>y".
    qsizetype to = i + 1 < starts.size() ? starts[i + 1].first : text.size();
    Topic t;
    t.html = text.mid(from, to - from).trimmed();
    // Anchors come only from inside the heading, so a name further down the section does not make
    // the topic findable.
    t.anchors = anchorsIn(starts[i].second.captured(1));
    t.heading =
        QTextDocumentFragment::fromHtml(starts[i].second.captured(1)).toPlainText().trimmed();
    m_topics.push_back(std::move(t));
  }
}

const HelpFile::Topic* HelpFile::find(const QString& anchor) const {
  QString a = anchor.trimmed().toLower();
  if (a.isEmpty())
    return nullptr;
  // When the same anchor appears in two topics, the first in file order wins.
  for (const Topic& t : m_topics)
    for (const QString& name : t.anchors)
      if (name == a)
        return &t;
  return nullptr;
}

std::vector<QString> HelpFile::links() const {
  // Contents links come first, then each topic's links in file order; duplicates are kept.
  std::vector<QString> all = linksIn(m_contents);
  for (const Topic& t : m_topics)
    for (const QString& l : linksIn(t.html))
      all.push_back(l);
  return all;
}

std::vector<QString> HelpFile::contentsLinks() const {
  return linksIn(m_contents);
}

} // namespace ptl
