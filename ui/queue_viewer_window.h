#pragma once
// The viewing half of the queue utility: QueueViewer shows any queue, or one record, in the window
// "Queue", and has small helpers that move or resize a control in dialog units.
//
// The window "Queue": a queue as a list with one column per field, View (the highlighted entry as
// rows of name and value), Export (CSV or XML) and a picture editor per column, opened by a right
// click on the column. Controls are placed in dialog units as designed and follow the window's
// size; the status bar shows the row and the column being edited. What it computes is in
// queue_viewer.h.

#include "ui/queue_files.h"
#include "ui/queue_viewer.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace ptl {

class QueueViewWindow;

// What a save dialog is asked; the answer is the chosen path, blank when cancelled.
struct SaveFileRequest {
  std::string caption;
  std::string filter;   // in Qt's form: "CSV (*.csv)"
  std::string fileName; // the name offered
  std::string suffix;   // added when the user types none
};

// The queue utility with its viewer: every method of PROQCLASS plus the views. Its record view is
// installed as PROQCLASS::showRecord, so a copy to a data file shows a failed entry in it.
class QueueViewer : public PROQCLASS {
public:
  // `port` shows the messages; null drops them.
  explicit QueueViewer(UserPort* port = nullptr);
  QueueViewer(const QueueViewer&) = delete;
  QueueViewer& operator=(const QueueViewer&) = delete;

  // Asks where an export goes; unset, a save dialog asks the user.
  std::function<std::string(const SaveFileRequest&)> askSaveName;

  // Shows the queue in the window "Queue", modal, and returns when it is closed. The title is the
  // caption and the name an export starts with.
  void VIEW(QueueBase& q, std::string_view title = {});
  // Shows the fields of a record as rows of name and value, titled "Record" unless a title is
  // given; `stripPrefixes` drops each label's part up to its first colon.
  void VIEWRECORD(const FileDesc& layout, const void* record, std::string_view title = {},
                  BYTE stripPrefixes = 0);

  // Add to a control's width, height or position, in its window's dialog units. A control placed
  // by a layout is placed again by it; these serve windows that place their controls themselves.
  static void RESIZEX(QWidget* control, LONG dx);
  static void RESIZEY(QWidget* control, LONG dy);
  static void RESIZEXY(QWidget* control, LONG dx, LONG dy);
  static void MOVEX(QWidget* control, LONG dx);
  static void MOVEY(QWidget* control, LONG dy);
  static void MOVEXY(QWidget* control, LONG dx, LONG dy);

  // The window VIEW runs, not yet shown; null after the message that refuses a queue whose
  // fields have dimensions.
  std::unique_ptr<QueueViewWindow> makeWindow(QueueBase& q, std::string_view title = {},
                                              QWidget* parent = nullptr);

  UserPort* port() const { return m_port; }
  // The save dialog, or askSaveName when set.
  std::string saveName(const SaveFileRequest& request, QWidget* parent);

private:
  UserPort* m_port;
};

// Dialog units of a widget's font: x a quarter of the average character width, y an eighth of
// the character height.
int dialogX(const QWidget* w, int units);
int dialogY(const QWidget* w, int units);

// A list of whole rows as the viewer and the attribute window show them: read only, one row
// selectable at a time, each row one line of text high, without row numbers.
QTableView* rowList(QWidget* parent, QAbstractItemModel* model, const char* name);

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
