#pragma once
// The mass update window of a browse ("Mass update - Basic" and "Mass update - Extended" of its
// Tools menu): choose the columns, set their values or expressions, and run the update in
// batches behind a progress window that can be stopped between batches.

#include "platform/windows/procedure_window.h"
#include "tablebrowser/edit/mass_update.h"

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ptl {

class TableFilter;

class MassUpdateWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // `filter` is the browse's filter in force (null: none) and `key` its current order.
  MassUpdateWindow(Session& session, const FileDesc& desc, MassUpdateMode mode,
                   const TableFilter* filter, int key, QWidget* parent = nullptr);
  ~MassUpdateWindow() override;

  // The columns the user ticked last (field indexes), kept by the browse for the next run.
  const std::vector<int>& chosenFields() const { return m_chosen; }
  // A further test of the browse's view (a related browse's link to its record).
  void setViewTest(std::function<bool(const void*)> test) { m_viewTest = std::move(test); }
  // Dependent records follow a changed linking field (else such a change is refused).
  void setCascade(bool cascade);
  void setChosenFields(std::vector<int> fields);
  // Records per transaction: the browser class's setting.
  LONG RECORDSPERUPDATE = MassUpdate::kRecordsPerUpdate;

  void selectColumns();
  void setValues();
  void update();

protected:
  bool init() override;

private:
  void showColumns();
  // One batch per timer tick, so the window repaints and Stop is seen between batches.
  void runNextBatch(QDialog* progress, QLabel* count, QProgressBar* bar);

  const FileDesc& m_desc;
  MassUpdateMode m_mode;
  const TableFilter* m_filter;
  std::function<bool(const void*)> m_viewTest;
  int m_key;
  std::unique_ptr<MassUpdateWriter> m_writer;
  std::unique_ptr<MassUpdate> m_run;
  std::vector<int> m_chosen;
  std::vector<MassUpdateColumn> m_columns;

  QPushButton* m_selectButton = nullptr;
  QTableWidget* m_list = nullptr;
  QPushButton* m_setValuesButton = nullptr;
  QPushButton* m_updateButton = nullptr;
};

// Opens the mass update window on the browsed file, modal to the browse; returns when it closes.
// `chosen` carries the column choice from one run to the next.
struct MassUpdateView {
  std::function<bool(const void*)> test; // further test of the view, as setViewTest
  bool cascade = false;
  LONG recordsPerUpdate = 2500;
};
void runMassUpdate(Session& session, const FileDesc& desc, MassUpdateMode mode,
                   const TableFilter* filter, int key, std::vector<int>& chosen,
                   QWidget* parent = nullptr, const MassUpdateView& view = {});

} // namespace ptl
