/*
 * Implements the help viewer and the hooks that reach it. One event filter on the application
 * wires the Help buttons of each procedure window as it shows, and it routes F1 by where it was
 * pressed: an open menu, a widget inside a procedure window, the frame, or the viewer itself. A
 * single viewer is made on demand, owned by the frame recorded in installHelpHooks. Each showHelp
 * asks the stored source for the file name and reparses only when that name changes. Moves that
 * remember push the page left onto m_history, and back pops it.
 */
#include "app/help_viewer.h"

#include "app/menu_table.h"
#include "platform/windows/procedure_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <functional>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stands outside ptl.
static void initHelpResources() {
  Q_INIT_RESOURCE(help);
}

namespace ptl {

namespace {

// Shared by installHelpHooks and showHelp: the function that names the current help file.
std::function<std::string()>& helpFileSource() {
  static std::function<std::string()> source;
  return source;
}

QPointer<QWidget>& helpOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

// Climbs the parents, so F1 on any control inside a procedure window opens that window's topic.
ProcedureWindow* procedureWindowOf(QObject* o) {
  for (; o; o = o->parent())
    if (auto* w = qobject_cast<ProcedureWindow*>(o))
      return w;
  return nullptr;
}

// The topic of the highlighted entry of an open menu of the frame.
std::string menuTopic(QMenu* menu) {
  QAction* a = menu->activeAction();
  if (!a)
    return kMainTopic;
  // Submenu entries and entries without a numeric "ptlControl" property skip the menu-table lookup
  // and fall through to the language check.
  if (a->menu() == nullptr) {
    bool numbered = false;
    int number = a->property("ptlControl").toInt(&numbered);
    if (const MenuItem* item = numbered ? findMenuItem(number) : nullptr)
      return menuItemTopic(*item);
  }
  if (menu->objectName() == "?LanguageMenu" || a->objectName().startsWith("?Language"))
    return "language";
  return kMainTopic;
}

// Watches the application's windows as they show and the F1 key.
class HelpHooks : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Show events are let through, so the window still appears. Buttons are wired at every show,
    // and the "ptlHelpConnected" property keeps a button from getting a second connection.
    if (event->type() == QEvent::Show) {
      if (auto* w = qobject_cast<ProcedureWindow*>(watched))
        connectHelpButtons(w);
      return false;
    }
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
      return false;
    // An open menu is checked before the window climb, so the topic follows the highlighted item.
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      showHelp(menuTopic(menu));
      return true;
    }
    if (auto* w = procedureWindowOf(watched)) {
      showHelp(windowTopics(w->identity()));
      return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // helpOwner() is null once the frame is gone, and the check skips it then.
    if (widget && helpOwner() && widget->window() == helpOwner().data()) {
      showHelp(kMainTopic);
      return true;
    }
    if (widget && widget->window() == helpViewer()) {
      showHelp(kHowToUseHelpTopic);
      return true;
    }
    // Any other key press passes on untouched.
    return false;
  }

private:
  static void connectHelpButtons(ProcedureWindow* w) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (b->objectName().compare("?Help", Qt::CaseInsensitive) != 0 ||
          b->property("ptlHelpConnected").toBool())
        continue;
      b->setProperty("ptlHelpConnected", true);
      QPointer<ProcedureWindow> window(w);
      // Tying the connection to the button ends it with the button; the guarded pointer makes a
      // click after the window is gone do nothing.
      QObject::connect(b, &QAbstractButton::clicked, b, [window] {
        if (window)
          showHelp(windowTopics(window->identity()));
      });
    }
  }
};

QPushButton* button(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

} // namespace

QString helpFileText(const std::string& helpFile) {
  initHelpResources();
  QString path = QString::fromStdString(helpFile);
  QFile file(path);
  // A missing file falls back to the shipped copy by its bare name: "dir/Pastrel.Hlp" is looked up
  // as ":/help/Pastrel.Hlp".
  if (!file.exists())
    file.setFileName(":/help/" + QFileInfo(path).fileName());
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
  applyLanguage();
  resize(620, 520);
}

void HelpViewer::load(const std::string& helpFile) {
  // A file already parsed with content keeps its history and current page; an empty parse is
  // retried on the next call.
  if (helpFile == m_file && !m_help.empty())
    return;
  m_file = helpFile;
  m_help = HelpFile(helpFileText(helpFile));
  // The history holds anchors of the old file, so it is cleared.
  m_history.clear();
  m_topic.clear();
  applyLanguage();
}

void HelpViewer::showTopics(const std::string& helpFile, const std::vector<std::string>& topics) {
  load(helpFile);
  QString anchor = kContentsTopic;
  for (const std::string& t : topics) {
    QString a = helpAnchor(t);
    // The contents are always accepted; otherwise the first topic the file has wins, and if none
    // matches the contents show.
    if (a == kContentsTopic || m_help.find(a)) {
      anchor = a;
      break;
    }
  }
  showPage(anchor, true);
}

void HelpViewer::showPage(const QString& anchor, bool remember) {
  const HelpFile::Topic* t = m_help.find(anchor);
  QString shown = t ? anchor.toLower() : QString(kContentsTopic);
  // Only a move to a different page is recorded; right after load m_topic is empty, so nothing is
  // pushed.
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
  m_browser->moveCursor(QTextCursor::Start);
  m_browser->verticalScrollBar()->setValue(0);
  m_back->setEnabled(!m_history.empty());
}

bool HelpViewer::back() {
  if (m_history.empty())
    return false;
  std::string previous = m_history.back();
  m_history.pop_back();
  // Without remember, going back does not push the page being left.
  showPage(QString::fromStdString(previous), false);
  return true;
}

void HelpViewer::followLink(const QUrl& url) {
  // Only in-page links such as "#fees" are followed; links with a scheme or a path are ignored.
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

bool HelpViewer::search(const QString& text) {
  if (text.isEmpty())
    return false;
  if (m_browser->find(text))
    return true;
  std::vector<QString> all = pages();
  std::size_t here = 0;
  const HelpFile::Topic* current = m_help.find(QString::fromStdString(m_topic));
  // Topics are matched by pointer, because m_topic is lowercased and may be any of a topic's
  // anchors rather than its first.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (current ? m_help.find(all[i]) == current : all[i] == kContentsTopic)
      here = i;
  // The pages after this one, then round to this one again from its top.
  for (std::size_t step = 1; step <= all.size(); ++step) {
    // With 4 pages and here = 1, the steps visit 2, 3, 0 and then 1. The last step reshows the
    // current page from its top without recording it in the history.
    const QString& anchor = all[(here + step) % all.size()];
    if (!pageText(anchor).contains(text, Qt::CaseInsensitive))
      continue;
    showPage(anchor, step != all.size());
    return m_browser->find(text);
  }
  return false;
}

void HelpViewer::applyLanguage() {
  // Only the language "af" gets Afrikaans labels; every other language gets English ones.
  bool af = m_help.language() == "af";
  m_back->setText(af ? "&Terug" : "&Back");
  m_contents->setText(af ? "&Inhoud" : "&Contents");
  m_searchLabel->setText(af ? "Soek:" : "Search:");
  m_find->setText(af ? "&Vind" : "&Find");
  m_close->setText(af ? "Sluit" : "Close");
}

HelpViewer* helpViewer() {
  static QPointer<HelpViewer> viewer;
  // If the frame is gone, the pointer is null again and a new viewer is made under the next owner
  // installed.
  if (!viewer && helpOwner()) {
    // A window of its own, owned by the frame so it ends with it.
    viewer = new HelpViewer(helpOwner());
    viewer->setWindowFlag(Qt::Window);
  }
  return viewer;
}

void showHelp(const std::vector<std::string>& topics) {
  HelpViewer* v = helpViewer();
  if (!v)
    return;
  // Without an installed source, "Pastrel.Hlp" is used.
  v->showTopics(helpFileSource() ? helpFileSource()() : std::string("Pastrel.Hlp"), topics);
  v->show();
  v->raise();
  v->activateWindow();
}

void showHelp(const std::string& topic) {
  showHelp(std::vector<std::string>{topic});
}

void installHelpHooks(QWidget* owner, std::function<std::string()> helpFile) {
  helpOwner() = owner;
  helpFileSource() = std::move(helpFile);
  // The filter is installed only once; later calls just replace the owner and the file source.
  static QPointer<HelpHooks> hooks;
  if (!hooks) {
    hooks = new HelpHooks(qApp);
    qApp->installEventFilter(hooks);
  }
}

} // namespace ptl
