#pragma once
// The browse "MainExtProgs" of the scale-program specifications, with R&un (the highlighted
// scale program) and &Read (the scale-file import on the highlighted specification), and its form
// "EditExternal". What they decide and do lives in app/scale_programs.h.

#include "platform/framework/check_list.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"

#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ptl {

class ProcedureRegistry;

class ScaleProgramsWindow : public BrowseWindow {
  Q_OBJECT

public:
  explicit ScaleProgramsWindow(Session& session, QWidget* parent = nullptr);

  // Where &Read finds the import (the program's registry unless a test gives its own).
  void setRegistry(ProcedureRegistry* registry) { m_registry = registry; }

  // The buttons' actions (public for tests).
  void runHighlighted();
  void readHighlighted();

protected:
  bool init() override;
  void listReset() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The highlighted row's record, read into the file's buffer; false when there is none.
  bool loadHighlighted();
  bool highlightedIsProtected() const;
  void enableButtons();
  void protectSeededRows();

  ProcedureRegistry* m_registry = nullptr;
  // The session's relation manager keeps the seeded rows while this window is open.
  CheckHandle m_keepSeededDeletes;
  CheckHandle m_keepSeededUpdates;
  QPushButton* m_run = nullptr;
  QPushButton* m_read = nullptr;
};

class EditExternalForm : public UpdateForm {
  Q_OBJECT

public:
  explicit EditExternalForm(Session& session, QWidget* parent = nullptr);

  void lookUpProgram();

protected:
  bool init() override;
  void fieldAccepted(int field) override;

private:
  void applySwitch();

  QCheckBox* m_ascii = nullptr;
  QPushButton* m_lookup = nullptr;
  std::vector<QWidget*> m_program, m_positions, m_fieldNumbers;
  // The number entries the import reads, by field.
  std::vector<std::pair<int, QLineEdit*>> m_numbers;
};

std::unique_ptr<ScaleProgramsWindow> makeScaleProgramsWindow(Session& session);

// The procedures by name.
void MainExtProgs(Session& session);
void EditExternal(Session& session);

} // namespace ptl
