#pragma once
// The report launchers: the small options windows in front of the reports. One shape serves the
// nine (launcher_print.h holds what Print does): check boxes whose enable rules keep the choices
// consistent, Select buttons that run a tag list or picker on the launcher's own session, calendar
// buttons, Print (the flags, then the report by name, then the launcher closes) and Cancel (no
// flag written, no report run).

#include "platform/windows/procedure_window.h"
#include "reports/launchers/launcher_print.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ptl {

class ProcedureRegistry;
class WindowRegistry;

class ReportLauncherWindow : public ProcedureWindow {
  Q_OBJECT

public:
  ReportLauncherWindow(Session& session, LauncherKind kind);

  LauncherKind kind() const { return m_kind; }
  // Print: the choices, the flags, then the report, then the launcher closes. A choice refused,
  // a refusal or a failed write is shown once and keeps it open, and no report runs.
  void print();
  // Closes with the response "cancelled": nothing is written and no report runs.
  void cancel();
  // The enable (and show) rules of the check boxes, from what they hold now.
  void applyRules();

protected:
  bool init() override;
  void reject() override { cancel(); }

  // The window's pieces, added in tab order.
  QCheckBox* addCheck(const char* text, const char* name, bool ticked);
  QPushButton* addSelect(const char* text, const char* name, std::function<void()> action,
                         bool tick = false);
  // A check box with its Select button beside it; an "all" box disables its button while ticked.
  QCheckBox* addCheckWithSelect(const char* text, const char* name, bool ticked,
                                const char* buttonText, const char* buttonName,
                                std::function<void()> action, bool tick = false,
                                bool allBox = true);
  // "All dates" with the two dates, their prompts and their calendar buttons.
  void addDates(const char* checkName, const char* startCalendar, const char* endCalendar);
  // The "Options" group; the check boxes added after it go inside it.
  void beginOptions();
  QLineEdit* addEntry(const char* name, int width, const char* picture);
  // Calls the tag list `procedure` on this session and waits for it.
  void callTagList(const char* procedure);

  // `widgets` are disabled while `box` is ticked (or, with `whileTicked` false, while it is not);
  // `hide` hides them with it.
  void disableWhile(QCheckBox* box, std::vector<QWidget*> widgets, bool whileTicked = true,
                    bool hide = false);

  // The choices as the controls hold them, or the refusal of one, for print() to show (a date or
  // number entry refuses what it holds as it reads it: a quiet refusal then).
  virtual PostingResult readChoices(LauncherChoices& c);

  QGridLayout* grid() const { return m_grid; }

  // The controls the launchers share (null where a launcher has none).
  QCheckBox *m_allAnimals = nullptr, *m_out = nullptr, *m_male = nullptr, *m_female = nullptr;
  QCheckBox *m_allDates = nullptr, *m_summarise = nullptr, *m_withWeights = nullptr;
  QCheckBox *m_allTypes = nullptr, *m_allCamps = nullptr, *m_includeOut = nullptr;
  QCheckBox* m_allGroups = nullptr;
  QLineEdit *m_start = nullptr, *m_end = nullptr;

private:
  struct Rule {
    QCheckBox* box;
    std::vector<QWidget*> widgets;
    bool whileTicked;
    bool hide;
  };
  void build();
  void pickDate(QLineEdit* entry);
  void closeWith(BYTE response);

  LauncherKind m_kind;
  QVBoxLayout* m_layout = nullptr;
  QGridLayout* m_grid = nullptr;
  QGroupBox* m_options = nullptr;
  QVBoxLayout* m_optionsLayout = nullptr;
  int m_row = 0;
  std::vector<Rule> m_rules;
};

// PRNSELECTEDANIMALS: the camps, four criteria each on by its own tick, the sexes.
class SelectedAnimalsLauncher : public ReportLauncherWindow {
  Q_OBJECT

public:
  explicit SelectedAnimalsLauncher(Session& session);

protected:
  PostingResult readChoices(LauncherChoices& c) override;

private:
  struct Criterion {
    QCheckBox* box;
    QLineEdit* entry;
    const char* picture;
  };
  // The value of a ticked criterion (nothing when it is not ticked), or the quiet refusal of an
  // entry that refused what it holds.
  PostingResult read(const Criterion& criterion, std::optional<Number>& value);
  Criterion m_weight{}, m_days{}, m_adg{}, m_gain{};
};

// PRNANIMALVIEW: the animals in the herd, of a purchase group, of a sales group or of a camp, one
// choice at a time, each group or camp chosen with its picker.
class AnimalViewLauncher : public ReportLauncherWindow {
  Q_OBJECT

public:
  explicit AnimalViewLauncher(Session& session);

  // The Select buttons: the picker with the select request; a picker closed without a choice
  // leaves the launcher as it was.
  void pickPurchaseGroup();
  void pickSalesGroup();
  void pickCamp();

protected:
  PostingResult readChoices(LauncherChoices& c) override;

private:
  void showChosen();

  QCheckBox *m_active = nullptr, *m_purchase = nullptr, *m_sales = nullptr, *m_camp = nullptr;
  QLabel *m_purchaseShown = nullptr, *m_salesShown = nullptr, *m_campShown = nullptr;
  ULONG m_purchaseGroup = 0;
  LONG m_salesGroup = 0;
  std::string m_campCode;
};

// The launcher of `kind`, for its procedure and for the menu's workspace.
std::unique_ptr<ReportLauncherWindow> makeLauncherWindow(Session& session, LauncherKind kind);

void PRNADG(Session& session);
void PRNWEIGHLIST(Session& session);
void PRNANIMALCOST(Session& session);
void PRNDMI(Session& session);
void PRNCAMPTRANSACTIONS(Session& session);
void PRNANIMTRANS(Session& session);
void PRNSLAUGHTER(Session& session);
void PRNSELECTEDANIMALS(Session& session);
void PRNANIMALVIEW(Session& session);

// Makes the nine launchers and the camp tag list SELECTCAMPS known by name; from the menu the
// launchers open in the workspace beside the other windows.
void registerLaunchers(ProcedureRegistry& registry, WindowRegistry& windows);

} // namespace ptl
