/*
 * Builds the SELECTCAMPS browse window over the camp file, with columns for code, description and
 * the Checked flag, and sends its three tag buttons to a CampTags member that does the writing.
 * Tag one passes the code of the current row. Tag all and Remove all show the result of their
 * single transaction through showFilePosting.
 */
#include "reports/launchers/camp_tags_window.h"

#include "data/dictionary.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/tag_list.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace ptl {

namespace {

// Position of Checked among the three columns listed in the constructor, counted from 0. It must
// change whenever that list changes.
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
  setTagList(finishedTagShape(kCheckedColumn, FLC10::desc().fieldIndex("Checked"), 1),
             {[this] { tagOne(); }, [this] { tagAll(); }, [this] { removeAll(); }});
}

void CampTagWindow::tagOne() {
  tagCurrent(
      [this](const void* r) { m_tags.tagOne(static_cast<const FLC10*>(r)->CampCode.str()); });
}

void CampTagWindow::tagAll() {
  tagWhole([this] {
    showFilePosting(session().userPort(), session().access<FLC10>(), m_tags.tagAll());
  });
}

void CampTagWindow::removeAll() {
  tagWhole([this] {
    showFilePosting(session().userPort(), session().access<FLC10>(), m_tags.removeAll());
  });
}

std::unique_ptr<CampTagWindow> makeSelectCampsWindow(Session& session) {
  auto w = std::make_unique<CampTagWindow>(session);
  BrowseButtons buttons;
  // Only the close button is renamed; the other buttons keep their defaults.
  buttons.close = "Finished";
  w->setButtons(std::move(buttons));
  return w;
}

void SELECTCAMPS(Session& session) {
  makeSelectCampsWindow(session)->run();
}

} // namespace ptl
