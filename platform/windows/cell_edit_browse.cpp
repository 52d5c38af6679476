/*
 * Puts a status bar under a list edited in place and shows the translated prompt of the column
 * being edited there, or the list's status tip when no cell is edited. setCells must come before
 * init, because init turns the prompts into status-bar lines only once. After that, editMoved and
 * the list gaining focus call showPrompt to refresh the bar.
 */
#include "platform/windows/cell_edit_browse.h"

#include "platform/base/fixed_string.h"

#include <QEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

void CellEditBrowse::setCells(EditInPlace eip, std::vector<std::string> prompts) {
  m_prompts = std::move(prompts);
  setEditInPlace(std::move(eip));
}

bool CellEditBrowse::init() {
  if (!BrowseWindow::init())
    return false;
  m_status = new QStatusBar(this);
  m_status->setObjectName("?StatusBar");
  m_status->setSizeGripEnabled(false);
  if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
    box->addWidget(m_status);
  // Each prompt with its way out is a text of its own in the user's language, so that the
  // language may order the words as it does.
  m_lines.clear();
  // Column c is translated under the key CellPrompt followed by c+1, so column 0 uses CellPrompt1.
  // An empty prompt stays an empty line.
  for (std::size_t c = 0; c < m_prompts.size(); ++c)
    m_lines.push_back(m_prompts[c].empty()
                          ? std::string()
                          : std::string(clipped(translatedText(
                                std::string(clipped(m_prompts[c])) + ", {Esc} to cancel",
                                "CellPrompt" + std::to_string(c + 1)))));
  list()->setFocus();
  showPrompt();
  return true;
}

void CellEditBrowse::showPrompt() {
  if (!m_status)
    return;
  int column = editColumn();
  if (column >= 0) {
    m_status->showMessage(column < static_cast<int>(m_lines.size())
                              ? QString::fromStdString(m_lines[static_cast<std::size_t>(column)])
                              : QString());
    return;
  }
  // In any other case the bar keeps its current message.
  if (list()->hasFocus() || !isVisible())
    m_status->showMessage(list()->statusTip());
}

bool CellEditBrowse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list() && event->type() == QEvent::FocusIn)
    showPrompt();
  return BrowseWindow::eventFilter(watched, event);
}

} // namespace ptl
