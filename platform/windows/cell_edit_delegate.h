#pragma once
// The delegate of a list whose cells are edited in place: it gives the cell being edited a line
// edit named "?EditInPlace" and hands what happens to it to the list's owner, which decides where
// the edit goes. What was typed never reaches the model through the delegate; the owner takes the
// editor's text when the cell is left.

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QLineEdit;

namespace ptl {

// No signals of its own, so no meta-object either.
class CellEditDelegate : public QStyledItemDelegate {
public:
  // What the owner of the list is told and asked. Every part may be left unset.
  struct Owner {
    // Whether the cell may be opened now (unset: any cell may).
    std::function<bool(const QModelIndex&)> mayOpen;
    // The editor is given to a cell: set it up for that cell's column.
    std::function<void(QLineEdit&, const QModelIndex&)> opened;
    // Puts the cell's text in the editor; the list asks again when the cell's data changes.
    std::function<void(QLineEdit&, const QModelIndex&)> fill;
    // An event of the editor: true (taken) or false (passed on) once the owner has dealt with it,
    // nothing for the list's own handling of Tab, Enter, Esc and the focus leaving.
    std::function<std::optional<bool>(QLineEdit&, QEvent*)> event;
    // The list closed the editor on its own (another cell clicked, the list read again).
    std::function<void(QLineEdit&)> closed;
    // One editor is kept for every cell and the list never destroys it; otherwise each cell gets
    // a new one.
    bool keepEditor = false;
    // The editor covers the whole cell, not only the area of its text.
    bool wholeCell = false;
  };

  CellEditDelegate(Owner owner, QObject* parent);

  // The editor given last (the kept one, or the cell's being edited), while it exists.
  QLineEdit* editor() const { return m_editor; }
  // The list lets go of the editor: the edit of the cell has ended.
  void release();

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  Owner m_owner;
  mutable QPointer<QLineEdit> m_editor;
};

} // namespace ptl
