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
      m_tags(session) {
  TagListShape shape{.one = {"Tag one", "?TAGONE"},
                     .all = {"Tag all", "?TAGALL"},
                     .none = {"Remove all", "?REMALL"},
                     .listName = "?LIST",
                     .closeName = "?FINISHED",
                     .flagColumn = kCheckedColumn,
                     .flagField = FLC10::desc().fieldIndex("Checked"),
                     .stretchColumn = 1};
  setTagList(shape, {[this] { tagOne(); }, [this] { tagAll(); }, [this] { removeAll(); }});
}

void CampTagWindow::tagOne() {
  const auto* camp = static_cast<const FLC10*>(model()->record(currentRow()));
  if (!camp)
    return;
  {
    WaitCursor wait;
    m_tags.tagOne(camp->CampCode.str());
  }
}

void CampTagWindow::tagAll() {
  forgetRightClick();
  {
    WaitCursor wait;
    m_tags.tagAll();
  }
}

void CampTagWindow::removeAll() {
  forgetRightClick();
  {
    WaitCursor wait;
    m_tags.removeAll();
  }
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
