#include "platform/windows/procedure_window.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/windows/entry_selection.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/picker_keys.h"
#include "platform/windows/screen_place.h"
#include "platform/windows/tab_order.h"
#include "platform/windows/user_actions.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QShortcut>

#include <algorithm>
#include <memory>

namespace ptl {

namespace {

// The dialog's result while it has not ended: neither accepted nor rejected.
constexpr int kNotEnded = -1;

} // namespace

ProcedureWindow::ProcedureWindow(Session& session, WindowIdentity identity, QWidget* parent)
    : QDialog(parent), m_session(session), m_identity(std::move(identity)) {
  setObjectName(QString::fromStdString(m_identity.procedure));
  setWindowTitle(QString::fromStdString(m_identity.caption));
  setSizeGripEnabled(true);
  watchUserActions();
  // Typing into an entry the user comes to replaces what it holds.
  selectWhatEntriesHold();
  // A selection opens beside the field it was asked for from.
  followFocus();
  // Ctrl+F4 closes the window that has the focus; in the workspace, through its frame (which asks
  // the window first), whatever keys the desktop gives the frame's own Close.
  m_closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
  m_closeKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(m_closeKey, &QShortcut::activated, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });
}

ProcedureWindow::~ProcedureWindow() {
  end();
}

bool ProcedureWindow::start() {
  if (m_started)
    return true;
  m_started = true;
  if (auto* errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr)
    errors->pushProcedure(m_identity.procedure);
  m_request = m_session.GLOBALREQUEST;
  m_chooseOnly = m_session.chooseOnly;
  m_session.GLOBALREQUEST = 0;
  m_session.chooseOnly = false;
  m_session.GLOBALRESPONSE = 0;
  // Closing a selection without choosing cancels; closing any other window completes it.
  m_response = m_request == SelectRecord ? RequestCancelled : RequestCompleted;
  if (!init()) {
    m_response = RequestCancelled;
    end();
    return false;
  }
  // Tab goes through the controls as the window shows them, top to bottom.
  setTabOrderFromLayout(this);
  if (m_identity.translated && windowServices().translate)
    windowServices().translate(this, m_identity.structure, m_identity.procedure,
                               m_identity.application);
  m_translated = true;
  m_title = windowTitle();
  showTitle();
  if (windowServices().applyFont)
    windowServices().applyFont(this);
  // Larger than the screen at the user's font: the controls scroll, the window fits.
  scrollWhenLargerThanScreen(*this);
  return true;
}

void ProcedureWindow::end() {
  if (!m_started || m_ended)
    return;
  m_ended = true;
  if (m_shown)
    storePlace();
  kill();
  m_files.clear();
  for (FileManager* f : m_lookUps)
    f->close();
  m_lookUps.clear();
  if (auto* errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr)
    errors->popProcedure();
  m_session.GLOBALRESPONSE = m_response;
}

Attempt ProcedureWindow::openFiles(std::initializer_list<FileManager*> files) {
  m_files.push_back(std::make_unique<OpenFiles>(files));
  return m_files.back()->ok() ? Attempt::done() : Attempt::failedQuietly();
}

bool ProcedureWindow::filesOpen() const {
  for (const auto& f : m_files)
    if (!f->ok())
      return false;
  return !m_files.empty();
}

void ProcedureWindow::openLookUps(const std::vector<FileManager*>& files) {
  for (FileManager* f : files)
    if (f->open() == Level::Benign)
      m_lookUps.push_back(f);
}

BYTE ProcedureWindow::run() {
  // The field the user was in when a choice was asked for (the part of it: a list's cell): the
  // selection opens beside it, the first time as every time.
  QPointer<QWidget> field = askingField();
  const QRect part = field ? askingPart(*field) : QRect();
  // A selection holds the keys typed while it opens, for its list; a second one asked for while
  // it is still opening (one move into a field seen twice) does not open.
  const bool selection = m_session.GLOBALREQUEST == SelectRecord;
  const PickerStart picker =
      selection ? startPicker(QApplication::focusWidget(), this) : PickerStart::Nested;
  if (picker == PickerStart::Refused) {
    m_session.GLOBALREQUEST = 0;
    return m_session.GLOBALRESPONSE = RequestCancelled;
  }
  struct Finish {
    PickerStart how;
    ~Finish() { finishPicker(how); }
  } finish{picker};
  // A result before the window shows tells that it ended while it opened.
  setResult(kNotEnded);
  if (!start())
    return m_session.GLOBALRESPONSE = RequestCancelled;
  opened();
  // Ended while it opened (its work ended while a message showed over its opening): shown now,
  // it would wait for an end that has come already.
  if (result() != kNotEnded) {
    end();
    return m_response;
  }
  m_shown = true;
  restorePlace();
  if (m_request == SelectRecord && field && field->isVisible() && field->window() != this) {
    // A choice stands beside its field at its normal size, even when the window was left
    // maximized in the workspace.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    placeBeside(*this, *field, part);
    // A window that takes its full size only as it shows (its lists laid out) is placed again
    // at that size: without a window manager nothing else would keep it on the screen and off
    // its form's buttons.
    const QSize placed = size();
    QTimer::singleShot(0, this, [this, field, part, placed] {
      if (field && field->isVisible() && size() != placed)
        placeBeside(*this, *field, part);
    });
  }
  // Once shown: what was typed while it opened goes on in it.
  if (picker == PickerStart::Own)
    QTimer::singleShot(0, this, [this] { pickerListReady(keysTarget()); });
  exec();
  end();
  return m_response;
}

void ProcedureWindow::showWhileOpening() {
  if (m_shown)
    return;
  m_shown = true;
  restorePlace();
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
}

void ProcedureWindow::open(QMdiArea* workspace) {
  setResult(kNotEnded);
  if (!start() || result() != kNotEnded) {
    end();
    deleteLater();
    return;
  }
  setResult(0);
  m_shown = true;
  setAttribute(Qt::WA_DeleteOnClose);
  if (!workspace) {
    restorePlace();
    show();
    return;
  }
  QMdiSubWindow* sub = workspace->addSubWindow(this);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // Some desktops give the frame's Close Ctrl+F4 and others not: the window's own key is the one
  // (two for it would cancel each other out).
  const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
  std::vector<QAction*> frameActions;
  for (QAction* a : sub->actions())
    frameActions.push_back(a);
  if (QMenu* menu = sub->systemMenu())
    for (QAction* a : menu->actions())
      frameActions.push_back(a);
  for (QAction* a : frameActions) {
    QList<QKeySequence> keys = a->shortcuts();
    if (keys.removeAll(closeKey) > 0)
      a->setShortcuts(keys);
  }
  // The place is the frame's in the workspace, so it is given once the frame exists.
  restorePlace();
  sub->show();
  // Wholly inside the workspace as it is now, wherever it was left or however tall it is; its
  // controls scroll where they need more room than the workspace has.
  if (QMdiArea* area = sub->mdiArea(); area && area->isVisible()) {
    scrollWhenLargerThan(*this, area->viewport()->size() - (sub->size() - size()));
    keepInWorkspace(*sub);
  }
  // The new window is the one the user works in next: in front, with the focus.
  workspace->setActiveSubWindow(sub);
  sub->raise();
  QWidget* first = focusWidget();
  for (QWidget* w = nextInFocusChain(); !first && w && w != this; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
      first = w;
  if (first)
    first->setFocus(Qt::ActiveWindowFocusReason);
}

void ProcedureWindow::finish(BYTE response) {
  m_response = response;
  if (isModal() || !parentWidget())
    done(response == RequestCompleted ? Accepted : Rejected);
  else
    close();
}

void ProcedureWindow::setTitleValue(const std::string& value) {
  m_titleValue = value;
  showTitle();
}

void ProcedureWindow::setModeTitle(const std::string& title) {
  m_modeTitle = title;
  showTitle();
}

std::string ProcedureWindow::translatedText(const std::string& text,
                                            const std::string& name) const {
  if (!m_identity.translated)
    return text;
  return windowText(text, name, m_identity.procedure, m_identity.application);
}

void ProcedureWindow::showTitle() {
  // Until the window is translated, its designed title stays for the translator to find.
  if (!m_translated)
    return;
  QString title = m_modeTitle.empty() ? m_title : QString::fromStdString(m_modeTitle);
  if (m_titleValue)
    title += " " + QString::fromStdString(*m_titleValue);
  setWindowTitle(title);
}

void ProcedureWindow::done(int r) {
  storePlace();
  QDialog::done(r);
  if (!isModal()) {
    end();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
  }
}

void ProcedureWindow::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      isCodeEntry(focusWidget())) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProcedureWindow::closeEvent(QCloseEvent* event) {
  storePlace();
  QDialog::closeEvent(event);
  if (!isModal())
    end();
}

void ProcedureWindow::restorePlace() {
  // The size the window shows at is at least what its layout needs: it is known before the window
  // is placed, so that it is placed as large as it shows.
  if (QLayout* l = layout())
    l->activate();
  IniManager* ini = windowServices().iniManager ? windowServices().iniManager() : nullptr;
  WindowPlace place;
  if (ini)
    m_placeFile = ini->path();
  if (!ini || !ini->fetchWindow(m_identity.procedure, place) || place.width <= 0 ||
      place.height <= 0) {
    // The size the user gave a window is kept; only the first one follows its texts. A window
    // larger than the screen (a list of many columns) opens as large as the screen, its list
    // scrolling; in the workspace, open() keeps it inside once the frame shows.
    widenToTexts();
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
      keepOnScreen(*this);
    return;
  }
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  QWidget* w = sub ? static_cast<QWidget*>(sub) : this;
  // A size left at a smaller font keeps the controls whole as they are now (entries widened for
  // a large font): the window grows to their width where its room has it, rather than scroll
  // them sideways.
  {
    const int frame = sub ? sub->width() - sub->contentsRect().width() : 0;
    int whole = contentsWidth() + frame;
    int room = 0;
    if (sub && sub->mdiArea())
      room = sub->mdiArea()->viewport()->width();
    else if (const QScreen* screen = w->screen())
      room = screen->availableGeometry().width() - (framedSize(*w) - w->size()).width();
    if (room > 0)
      whole = std::min(whole, room);
    place.width = std::max(place.width, whole);
  }
  // A place left on a larger screen or on a screen since removed is moved (and if need be made
  // smaller) until the window stands wholly on a screen. In the workspace, open() does the same
  // once the frame shows.
  if (sub) {
    w->move(place.x, place.y);
    w->resize(place.width, place.height);
  } else {
    placeOnScreen(*w, QPoint(place.x, place.y), QSize(place.width, place.height));
  }
  if (place.maximized)
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

int ProcedureWindow::contentsWidth() const {
  const auto* scroll = findChild<QScrollArea*>("?WindowScroll", Qt::FindDirectChildrenOnly);
  if (scroll && scroll->widget())
    return scroll->widget()->minimumSizeHint().width() +
           scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth() +
           (layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right()
                     : 0);
  // Otherwise the window's least size keeps them whole, wherever it is placed.
  return 0;
}

void ProcedureWindow::widenToTexts() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  QWidget* w = sub ? static_cast<QWidget*>(sub) : this;
  // A window not given a size yet takes the size it asks for as it shows.
  const QSize now =
      w->testAttribute(Qt::WA_Resized)
          ? w->size()
          : w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
  // What the frame in the workspace holds beside the window: its borders and title bar.
  const int frame = sub ? sub->width() - sub->contentsRect().width() : 0;
  // A window sized by its layout alone has no width of its own to keep.
  const int least = testAttribute(Qt::WA_Resized) ? defaultWidth() : 0;
  int wanted = std::max(least + frame, titleRoom(w, windowTitle()));
  int room = 0;
  if (sub && sub->mdiArea())
    room = sub->mdiArea()->viewport()->width();
  else if (const QScreen* screen = w->screen())
    room = screen->availableGeometry().width();
  if (room > 0)
    wanted = std::min(wanted, room);
  if (wanted > now.width())
    w->resize(wanted, now.height());
}

void ProcedureWindow::storePlace() {
  IniManager* ini = windowServices().iniManager ? windowServices().iniManager() : nullptr;
  if (!ini || !m_shown || m_ended)
    return;
  std::unique_ptr<IniManager> readFrom;
  if (!m_placeFile.empty() && m_placeFile != ini->path()) {
    readFrom = std::make_unique<IniManager>(m_placeFile);
    ini = readFrom.get();
  }
  const QWidget* w =
      parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
  WindowPlace place;
  if (w->isMaximized() && !w->isWindow()) {
    // A maximized frame in the workspace knows no normal place of its own: the stored one stays.
    ini->fetchWindow(m_identity.procedure, place);
    place.maximized = true;
    ini->updateWindow(m_identity.procedure, place);
    return;
  }
  place.maximized = w->isMaximized();
  QRect g = w->isMaximized() ? w->normalGeometry() : w->geometry();
  place.x = w->isMaximized() ? g.x() : w->pos().x();
  place.y = w->isMaximized() ? g.y() : w->pos().y();
  place.width = g.width();
  place.height = g.height();
  ini->updateWindow(m_identity.procedure, place);
}

} // namespace ptl
