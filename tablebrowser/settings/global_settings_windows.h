#pragma once
// The windows of "Global settings" on the browse window's Tools menu: "Global Settings" and, for
// editing in the list, "Edit-In-Place Settings". Saving stores the settings in the browser's
// settings store; the tool (browse/browse_settings_tools_windows.h) applies them to the open browse
// window at once, and every browse window reads them when it opens. What the edit-in-place actions
// do in the list: browse/in_list_edit_window.h.

#include "tablebrowser/settings/global_settings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ptl {

class EipSettingsWindow : public QDialog {
  Q_OBJECT

public:
  EipSettingsWindow(const EipActions& actions, QWidget* parent = nullptr);
  // The values as the controls stand.
  EipActions actions() const;

private:
  QComboBox* saveList(const char* name, int value);
  QComboBox *m_tabSave, *m_enterSave, *m_arrowSave, *m_focusLoss, *m_insert, *m_delete;
  QCheckBox *m_tabRetain, *m_enterRetain, *m_arrowRetain, *m_arrowRetainColumn;
};

class GlobalSettingsWindow : public QDialog {
  Q_OBJECT

public:
  GlobalSettingsWindow(GlobalSettingsEdit& edit, QWidget* parent = nullptr);

  // "Configure EIP", "Save" (public for tests; Save copies the controls into the values first).
  void configureEip();
  void save();

  // Runs "Edit-In-Place Settings" modal; tests replace it to work the window themselves.
  static std::function<void(EipSettingsWindow&)>& runEipWindow();

private:
  void takeControls();
  void showEditMode();

  GlobalSettingsEdit& m_edit;
  QLineEdit *m_separator, *m_wildcards;
  QRadioButton *m_manual, *m_qbe, *m_form, *m_eip;
  QPushButton *m_configure, *m_save, *m_cancel;
};

} // namespace ptl
