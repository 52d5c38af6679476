#include "app/help_viewer.h"

#include "platform/windows/procedure_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <functional>

static void initHelpResources() {
  Q_INIT_RESOURCE(help);
}

namespace ptl {

namespace {

std::function<std::string()>& helpFileSource() {
  static std::function<std::string()> source;
  return source;
}

QPointer<QWidget>& helpOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

ProcedureWindow* procedureWindowOf(QObject* o) {
  for (; o; o = o->parent())
    if (auto* w = qobject_cast<ProcedureWindow*>(o))
      return w;
  return nullptr;
}

std::string topicOf(ProcedureWindow* w) {
  return w->identity().helpTopic.empty() ? w->identity().procedure : w->identity().helpTopic;
}

// Watches the application's windows as they show and the F1 key.
class HelpHooks : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* w = qobject_cast<ProcedureWindow*>(watched))
        connectHelpButtons(w);
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      if (auto* w = procedureWindowOf(watched)) {
        showHelp(topicOf(w));
        return true;
      }
    }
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
      QObject::connect(b, &QAbstractButton::clicked, b, [window] {
        if (window)
          showHelp(topicOf(window));
      });
    }
  }
};

} // namespace

QString helpFileText(const std::string& helpFile) {
  initHelpResources();
  QString path = QString::fromStdString(helpFile);
  QFile file(path);
  if (!file.exists())
    file.setFileName(":/help/" + QFileInfo(path).fileName());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readAll());
}

QString helpAnchor(const std::string& topic) {
  return QString::fromStdString(topic).toLower();
}

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpViewer");
  setWindowTitle("Help");
  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel("Search:", this));
  m_search = new QLineEdit(this);
  m_search->setObjectName("?Search");
  searchRow->addWidget(m_search, 1);
  auto* find = new QPushButton("&Find", this);
  find->setObjectName("?Find");
  find->setAutoDefault(false);
  searchRow->addWidget(find);
  auto* contents = new QPushButton("&Contents", this);
  contents->setObjectName("?Contents");
  contents->setAutoDefault(false);
  searchRow->addWidget(contents);
  layout->addLayout(searchRow);
  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("?HelpText");
  m_browser->setOpenLinks(true);
  layout->addWidget(m_browser, 1);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("?Close");
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(close);
  layout->addLayout(closeRow);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(find, &QPushButton::clicked, this, [this] { search(m_search->text()); });
  connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
  connect(contents, &QPushButton::clicked, this, [this] { showTopic(m_file, "contents"); });
  resize(560, 480);
}

void HelpViewer::showTopic(const std::string& helpFile, const std::string& topic) {
  if (helpFile != m_file || m_text.isEmpty()) {
    m_file = helpFile;
    m_text = helpFileText(helpFile);
    m_browser->setHtml(m_text);
  }
  QString anchor = helpAnchor(topic);
  bool known = !anchor.isEmpty() && m_text.contains("name=\"" + anchor + "\"");
  m_topic = known ? anchor.toStdString() : "contents";
  m_browser->scrollToAnchor(QString::fromStdString(m_topic));
  if (m_topic == "contents")
    m_browser->verticalScrollBar()->setValue(0);
}

bool HelpViewer::search(const QString& text) {
  if (text.isEmpty())
    return false;
  if (m_browser->find(text))
    return true;
  m_browser->moveCursor(QTextCursor::Start);
  return m_browser->find(text);
}

HelpViewer* helpViewer() {
  static QPointer<HelpViewer> viewer;
  if (!viewer && helpOwner()) {
    // A window of its own, owned by the frame so it ends with it.
    viewer = new HelpViewer(helpOwner());
    viewer->setWindowFlag(Qt::Window);
  }
  return viewer;
}

void showHelp(const std::string& topic) {
  HelpViewer* v = helpViewer();
  if (!v)
    return;
  v->showTopic(helpFileSource() ? helpFileSource()() : std::string("Pastrel.Hlp"), topic);
  v->show();
  v->raise();
  v->activateWindow();
}

void installHelpHooks(QWidget* owner, std::function<std::string()> helpFile) {
  helpOwner() = owner;
  helpFileSource() = std::move(helpFile);
  static QPointer<HelpHooks> hooks;
  if (!hooks) {
    hooks = new HelpHooks(qApp);
    qApp->installEventFilter(hooks);
  }
}

} // namespace ptl
