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
  list()->setFocus();
  showPrompt();
  return true;
}

void CellEditBrowse::showPrompt() {
  if (!m_status)
    return;
  int column = editColumn();
  if (column >= 0) {
    std::string prompt = column < static_cast<int>(m_prompts.size()) ? m_prompts[column] : "";
    m_status->showMessage(prompt.empty() ? QString()
                                         : QString::fromStdString(std::string(clipped(prompt)) +
                                                                  ", {Esc} to cancel"));
    return;
  }
  if (list()->hasFocus() || !isVisible())
    m_status->showMessage(list()->statusTip());
}

bool CellEditBrowse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list() && event->type() == QEvent::FocusIn)
    showPrompt();
  return BrowseWindow::eventFilter(watched, event);
}

} // namespace ptl
