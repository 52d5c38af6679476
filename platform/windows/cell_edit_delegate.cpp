/*
 * Passes each stage of an in-place edit to the owner's callbacks, any of which may be unset.
 * createEditor asks mayOpen, makes or reuses the line edit and calls opened, and setEditorData
 * calls fill. eventFilter lets event decide before the base handling, and destroyEditor calls
 * closed and destroys the editor unless it is kept. m_editor is a QPointer, so it reads null once
 * Qt deletes the editor, and createEditor then makes a new one.
 */
#include "platform/windows/cell_edit_delegate.h"

#include <QLineEdit>

namespace ptl {

CellEditDelegate::CellEditDelegate(Owner owner, QObject* parent)
    : QStyledItemDelegate(parent), m_owner(std::move(owner)) {}

void CellEditDelegate::release() {
  // Only a visible editor is closed, and NoHint asks the view for no move to another cell.
  if (m_editor && m_editor->isVisible())
    emit closeEditor(m_editor, NoHint);
}

QWidget* CellEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  // A null editor tells the view that this cell is not edited now.
  if (m_owner.mayOpen && !m_owner.mayOpen(index))
    return nullptr;
  if (!m_editor || !m_owner.keepEditor) {
    m_editor = new QLineEdit(parent);
    m_editor->setObjectName("?EditInPlace");
  }
  if (m_owner.opened)
    m_owner.opened(*m_editor, index);
  return m_editor;
}

void CellEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (m_owner.fill)
    m_owner.fill(*static_cast<QLineEdit*>(editor), index);
}

void CellEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  if (m_owner.wholeCell)
    editor->setGeometry(option.rect);
  else
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void CellEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // A kept editor waits for the next cell.
  if (m_owner.keepEditor)
    return;
  if (m_owner.closed)
    m_owner.closed(*static_cast<QLineEdit*>(editor));
  QStyledItemDelegate::destroyEditor(editor, index);
}

bool CellEditDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (auto* e = qobject_cast<QLineEdit*>(watched); e && m_owner.event)
    if (std::optional<bool> taken = m_owner.event(*e, event))
      return *taken;
  return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace ptl
