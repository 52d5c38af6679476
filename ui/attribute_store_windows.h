#pragma once
// The attribute store's two windows: "Attributes" lists a work copy of the pairs, Edit changes
// the highlighted pair's value in the window "Edit", Save puts the copy back and saves the store,
// Cancel drops it.

#include "ui/attribute_store.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ptl {

// The window's work copy of the pairs, in the pairs' layout.
#define WORKATTRIBUTE_KEYS(K)
PTL_DECLARE_RECORD(WORKATTRIBUTE, ATTRIBUTEPAIR_FIELDS, WORKATTRIBUTE_KEYS)

class AttributeListModel;

class AttributesWindow : public QDialog {
  Q_OBJECT

public:
  // Copies the store's pairs as they are now.
  explicit AttributesWindow(PROATTRIBUTECLASS& store, QWidget* parent = nullptr);
  ~AttributesWindow() override;

  QTableView* list() const { return m_list; }
  const Queue<WORKATTRIBUTE>& work() const { return m_work; }

  // Edits the highlighted pair in the window "Edit"; then the list selects it again (the first
  // row when none was highlighted).
  void editRow();
  // Puts the work copy back into the store in its order, saves the store and closes.
  void save();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void selectRow(int row);

  PROATTRIBUTECLASS& m_store;
  Queue<WORKATTRIBUTE> m_work;
  AttributeListModel* m_model = nullptr;
  QTableView* m_list = nullptr;
};

// The window the store's EDIT runs, after the store loaded its pairs afresh (pairs changed in
// memory and not saved are dropped: the window shows the file's); not yet shown.
std::unique_ptr<AttributesWindow> makeEditWindow(PROATTRIBUTECLASS& store,
                                                 QWidget* parent = nullptr);

// The window "Edit": one attribute's value.
class AttributeEditWindow : public QDialog {
  Q_OBJECT

public:
  AttributeEditWindow(const std::string& attribute, const std::string& value,
                      QWidget* parent = nullptr);

  std::string value() const;

private:
  QLineEdit* m_value = nullptr;
};

} // namespace ptl
