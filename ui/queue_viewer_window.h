#pragma once
// The window "Queue": a queue as a list with one column per field, View (the highlighted entry as
// rows of name and value), Export (CSV or XML) and a picture editor per column, opened by a right
// click on the column. Controls are placed in dialog units as designed and follow the window's
// size; the status bar shows the row and the column being edited.

#include "ui/queue_viewer.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace ptl {

class QueueViewModel;

class QueueViewWindow : public QDialog {
  Q_OBJECT

public:
  enum class Format { Csv, Xml };

  QueueViewWindow(QueueViewer& owner, QueueBase& q, std::vector<ViewColumn> columns,
                  std::string title, QWidget* parent = nullptr);
  ~QueueViewWindow() override;

  const std::vector<ViewColumn>& columns() const { return m_columns; }
  QTableView* list() const { return m_list; }
  // The text of status zone 1, 2 or 3.
  QString statusText(int zone) const;

  // What the buttons and the right click do.
  void viewRow();
  void exportQueue(Format format);
  void startPictureEdit(int column);
  void acceptPicture();
  bool editingPicture() const { return m_editColumn >= 0; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void buildControls();
  void fitToContent();
  void layOut();
  void showRowStatus();
  void popExportMenu();
  void selectList();

  QueueViewer& m_owner;
  QueueBase& m_q;
  std::vector<ViewColumn> m_columns;
  std::string m_title;
  QueueViewModel* m_model = nullptr;
  QTableView* m_list = nullptr;
  QPushButton* m_view = nullptr;
  QPushButton* m_export = nullptr;
  QPushButton* m_close = nullptr;
  QLabel* m_prompt = nullptr;
  QLineEdit* m_picture = nullptr;
  QStatusBar* m_status = nullptr;
  QLabel* m_zones[3] = {};
  int m_editColumn = -1;
  QSize m_laidOutSize; // the size the controls were last placed for
};

} // namespace ptl
