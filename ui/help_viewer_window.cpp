/*
 * Shows a help file in a dialog, one topic at a time. load parses the file into a HelpFile, and
 * showPage renders a single topic or the contents and records the previous page for back.
 * followLink and the Contents button both go through showPage. search looks on the current page
 * first, then walks pages() in order. The methods share two pieces of state: m_topic, the anchor
 * shown, and m_history, the stack of earlier anchors.
 */
#include "ui/help_viewer_window.h"

#include "platform/base/message_texts.h"
#include "platform/base/store_files.h"
#include "platform/base/user_language.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

// The help files shipped with the programs live in this library's resources.
static void initHelpResources() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, hence this helper outside ptl.
  Q_INIT_RESOURCE(help);
}

namespace ptl {

namespace {

QPushButton* button(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  // Without autoDefault, Enter in the search field only fires returnPressed, instead of also
  // pressing a button of the dialog.
  b->setAutoDefault(false);
  return b;
}

} // namespace

QString helpFileText(const std::string& helpFile) {
  initHelpResources();
  QString path = QString::fromStdString(helpFile);
  // The file on the disk through the store gate; without one, the help the program holds.
  if (QFileInfo::exists(path)) {
    // A file present on disk is read only through the gate; if that read yields no bytes, the
    // result is empty and the shipped copy is not tried.
    const GatedRead read = readThroughGate(helpFile);
    return read.bytes ? QString::fromStdString(*read.bytes) : QString();
  }
  // Only the file name is kept, so a helpFile with any directory still finds the shipped copy of
  // the same name.
  QFile file(":/help/" + QFileInfo(path).fileName());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readAll());
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpViewer");
  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout;
  m_back = button("?Back", this);
  searchRow->addWidget(m_back);
  m_contents = button("?Contents", this);
  searchRow->addWidget(m_contents);
  searchRow->addSpacing(12);
  m_searchLabel = new QLabel(this);
  searchRow->addWidget(m_searchLabel);
  m_search = new QLineEdit(this);
  m_search->setObjectName("?Search");
  searchRow->addWidget(m_search, 1);
  m_find = button("?Find", this);
  searchRow->addWidget(m_find);
  layout->addLayout(searchRow);
  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("?HelpText");
  // Links between topics are followed here, one topic to a page.
  m_browser->setOpenLinks(false);
  layout->addWidget(m_browser, 1);
  m_close = button("?Close", this);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(m_close);
  layout->addLayout(closeRow);
  connect(m_close, &QPushButton::clicked, this, &QDialog::close);
  connect(m_find, &QPushButton::clicked, this, [this] { search(m_search->text()); });
  connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
  connect(m_contents, &QPushButton::clicked, this, [this] { showPage(kContentsTopic, true); });
  connect(m_back, &QPushButton::clicked, this, [this] { back(); });
  connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
  // Sets the button captions before any file is loaded, from the empty HelpFile, whose language is
  // "en".
  applyLanguage();
  resize(620, 520);
}

void HelpViewer::load(const std::string& helpFile) {
  // A file that loaded empty is read again on every call; a loaded one is kept, together with its
  // history and current page.
  if (helpFile == m_file && !m_help.empty())
    return;
  m_file = helpFile;
  m_help = HelpFile(helpFileText(helpFile));
  // The history and current page belong to the old file, so both are cleared before the new file's
  // anchors are shown.
  m_history.clear();
  m_topic.clear();
  applyLanguage();
}

void HelpViewer::showTopics(const std::string& helpFile, const std::vector<std::string>& topics) {
  load(helpFile);
  QString anchor = kContentsTopic;
  for (const std::string& t : topics) {
    QString a = helpAnchor(t);
    // "contents" is accepted even though find never returns it, since it is always a page; unknown
    // topics are skipped, so {"missing", "howtousehelp"} opens howtousehelp.
    if (a == kContentsTopic || m_help.find(a)) {
      anchor = a;
      break;
    }
  }
  showPage(anchor, true);
}

void HelpViewer::showPage(const QString& anchor, bool remember) {
  const HelpFile::Topic* t = m_help.find(anchor);
  // An anchor that no topic holds falls back to the contents page.
  QString shown = t ? anchor.toLower() : QString(kContentsTopic);
  // Only a different, non-empty previous page is pushed, so reshowing the same topic or showing
  // the first page adds no history.
  if (remember && !m_topic.empty() && m_topic != shown.toStdString())
    m_history.push_back(m_topic);
  m_topic = shown.toStdString();
  QString title = m_help.title().isEmpty() ? QString("Help") : m_help.title();
  QString page;
  if (t) {
    // A way back to the contents above every topic.
    page = "<p><small><a href=\"#contents\">" + title.toHtmlEscaped() + "</a> &gt; " +
           t->heading.toHtmlEscaped() + "</small></p>" + t->html;
    setWindowTitle(title + " - " + t->heading);
  } else {
    page = m_help.contentsHtml();
    setWindowTitle(title);
  }
  m_browser->setHtml("<html><body>" + page + "</body></html>");
  // Moving the cursor to the start also makes the next search begin from the top of the new page.
  m_browser->moveCursor(QTextCursor::Start);
  m_browser->verticalScrollBar()->setValue(0);
  m_back->setEnabled(!m_history.empty());
}

bool HelpViewer::back() {
  if (m_history.empty())
    return false;
  std::string previous = m_history.back();
  m_history.pop_back();
  // The page is shown without remembering, so stepping back does not push the page being left, and
  // the history shrinks by one.
  showPage(QString::fromStdString(previous), false);
  return true;
}

void HelpViewer::followLink(const QUrl& url) {
  // Only same-file links such as "#topic" are followed; links with a scheme or path do nothing,
  // because openLinks is off.
  if (url.scheme().isEmpty() && url.path().isEmpty() && !url.fragment().isEmpty())
    showPage(url.fragment(), true);
}

std::vector<QString> HelpViewer::pages() const {
  std::vector<QString> all{kContentsTopic};
  for (const HelpFile::Topic& t : m_help.topics())
    if (!t.anchors.empty())
      all.push_back(t.anchors.front());
  return all;
}

QString HelpViewer::pageText(const QString& anchor) const {
  const HelpFile::Topic* t = m_help.find(anchor);
  return QTextDocumentFragment::fromHtml(t ? t->html : m_help.contentsHtml()).toPlainText();
}

void HelpViewer::startSearch() {
  m_search->setFocus();
  m_search->selectAll();
}

bool HelpViewer::search(const QString& text) {
  if (text.isEmpty())
    return false;
  if (m_browser->find(text))
    return true;
  std::vector<QString> all = pages();
  std::size_t here = 0;
  const HelpFile::Topic* current = m_help.find(QString::fromStdString(m_topic));
  // Finds the current page's place in pages(); the contents, which has no topic, is at index 0.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (current ? m_help.find(all[i]) == current : all[i] == kContentsTopic)
      here = i;
  // The pages after this one, then round to this one again from its top.
  for (std::size_t step = 1; step <= all.size(); ++step) {
    // Example with 3 pages and here at 1: the steps visit 2, then 0, then 1 again. The last step
    // reloads the current page from its top and is not added to the history.
    const QString& anchor = all[(here + step) % all.size()];
    if (!pageText(anchor).contains(text, Qt::CaseInsensitive))
      continue;
    showPage(anchor, step != all.size());
    // The page now starts at its top, so this finds the first occurrence there.
    return m_browser->find(text);
  }
  return false;
}

void HelpViewer::applyLanguage() {
  // The viewer speaks the language of the help it shows.
  const int language = m_help.language() == "af" ? kAfrikaans : kEnglish;
  auto text = [](const std::string& t) { return QString::fromStdString(t); };
  m_back->setText(text(textIn(language, "&Back")));
  m_contents->setText(text(textIn(language, "&Contents")));
  m_searchLabel->setText(text(textIn(language, "Search:")));
  m_find->setText(text(textIn(language, "&Find")));
  m_close->setText(text(textIn(language, "Close")));
}

} // namespace ptl
