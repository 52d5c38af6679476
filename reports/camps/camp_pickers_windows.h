#pragma once
// The camp pickers of the Reports menu's "Camp reports": a small list of the camps from which
// the user picks the camp to print. "&Select" prints the highlighted camp's report on the
// picker's own session and then closes the picker; "Cancel" closes it and prints nothing.

#include "platform/windows/browse_window.h"

#include <functional>
#include <memory>

namespace ptl {

class ProcedureRegistry;

class CampPickerWindow : public BrowseWindow {
  Q_OBJECT

public:
  // `report` prints the camp it finds in the session's camp buffer and returns its response.
  CampPickerWindow(Session& session, WindowIdentity identity, std::function<int(Session&)> report,
                   QWidget* parent = nullptr);

  // Puts the highlighted camp in the camp buffer, prints its report and closes the picker.
  void printCamp();
  // A double click on a camp prints it too; the picker changes no camp.
  void changeRecord() override { printCamp(); }
  void insertRecord() override {}
  void deleteRecord() override {}

protected:
  bool init() override;
  // Enter in the list prints the highlighted camp, as Select does.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<int(Session&)> m_report;
  // While its report runs a second Select (a double click, a key held down) starts no second one.
  bool m_printing = false;
};

std::unique_ptr<CampPickerWindow> makeCampWeighListPicker(Session& session);
std::unique_ptr<CampPickerWindow> makeCampAdgPicker(Session& session);
std::unique_ptr<CampPickerWindow> makeCampListPicker(Session& session);

void PRNCAMPWEIGHLIST(Session& session);
void PRNCAMPADG(Session& session);
void PRNCAMPLIST(Session& session);

// Makes the three pickers known by their names, as the menu starts them.
void registerCampPickers(ProcedureRegistry& registry);

} // namespace ptl
