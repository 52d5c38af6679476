#include "reports/launchers/camp_tags_window.h"

#include "data/dictionary.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/tag_list.h"
#include "platform/windows/wait_cursor.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace ptl {

namespace {

constexpr int kCheckedColumn = 2;

} // namespace

CampTagWindow::CampTagWindow(Session& session)
    : TagBrowseWindow(
          session, WindowIdentity{"SelectCamps", "Select camps", "Window", "PTL02", "SelectCamps"},
          session.access<FLC10>(),
          {fieldColumn(FLC10::desc(), "Code", "CampCode", "@s3", 24),
           fieldColumn(FLC10::desc(), "Description", "CampDesc", "@s25", 100),
           fieldColumn(FLC10::desc(), "Checked", "Checked", "@n3", 36, Qt::AlignRight)},
          // The file's own record order: no key, no locator; a header click sorts.
          {tabOrder("Tab 1", -1, LocatorKind::None, -1)}),
      m_tags(session) {}

bool CampTagWindow::init() {
  if (!TagBrowseWindow::init())
    return false;
  // A tag list chooses nothing: it hands over only the flags.
  if (auto* select = findChild<QPushButton*>("?Select"))
    select->hide();
  list()->setObjectName("?LIST");
  QIcon tick = tagIcon(true), cross = tagIcon(false);
  addButton("Tag one", "?TAGONE", [this] { tagOne(); })->setIcon(tick);
  addButton("Tag all", "?TAGALL", [this] { tagAll(); })->setIcon(tick);
  addButton("Remove all", "?REMALL", [this] { removeAll(); })->setIcon(cross);
  if (auto* finished = findChild<QPushButton*>("?Close")) {
    finished->setObjectName("?FINISHED");
    finished->setIcon(tick);
  }
  showTagIcons(model(), kCheckedColumn, FLC10::desc().fieldIndex("Checked"));
  // The description takes the spare width, so the flag keeps its icon beside it.
  QTableView* view = list();
  view->horizontalHeader()->setStretchLastSection(false);
  view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  watchMouse([this] { tagOne(); }, [this] { tagAll(); }, [this] { removeAll(); });
  setMinimumSize(0, 0);
  resize(size().expandedTo(sizeHint()));
  setMinimumSize(size());
  return true;
}

void CampTagWindow::tagOne() {
  const auto* camp = static_cast<const FLC10*>(model()->record(currentRow()));
  if (!camp)
    return;
  {
    WaitCursor wait;
    m_tags.tagOne(camp->CampCode.str());
  }
  refresh();
}

void CampTagWindow::tagAll() {
  forgetRightClick();
  {
    WaitCursor wait;
    m_tags.tagAll();
  }
  refresh();
}

void CampTagWindow::removeAll() {
  forgetRightClick();
  {
    WaitCursor wait;
    m_tags.removeAll();
  }
  refresh();
}

std::unique_ptr<CampTagWindow> makeSelectCampsWindow(Session& session) {
  auto w = std::make_unique<CampTagWindow>(session);
  BrowseButtons buttons;
  buttons.close = "Finished";
  w->setButtons(std::move(buttons));
  return w;
}

void SELECTCAMPS(Session& session) {
  makeSelectCampsWindow(session)->run();
}

} // namespace ptl
