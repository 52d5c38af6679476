#pragma once
// The camp-change windows: the herd with each animal's camp (CHANGECAMPS), the camp-change lines
// (GROUPCMPCHGTRANS), and the forms that move one animal (CAMPCHANGEFORM) or the tagged animals
// (GROUPCAMPCHANGE). What they post is done by transactions/camps/camp_changes.h.

#include "platform/windows/browse_window.h"
#include "platform/windows/procedure_window.h"
#include "transactions/camps/camp_changes.h"
#include "transactions/posting/chosen_animals.h"

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ptl {

class ProcedureRegistry;
class Session;

// Shows a camp posting's outcome the way every camp window does: each animal it passed over, then
// its failure.
void showCampOutcome(Session& session, const CampChangeResult& outcome);

// CHANGECAMPS: the animals in the herd with their camp and last move.
class ChangeCampsWindow : public BrowseWindow {
  Q_OBJECT

public:
  explicit ChangeCampsWindow(Session& session);

  int count() const { return m_count; }
  // The buttons' actions (public for tests and the frame's toolbar).
  void takeBackLastChange();
  void groupChange();
  // Delete takes back the animal's last camp change.
  void deleteRecord() override { takeBackLastChange(); }

protected:
  bool init() override;
  void listReset() override;

private:
  void enableButtons();

  int m_count = 0;
  QLabel* m_countText = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_group = nullptr;
  // Delete's question, in the user's language.
  std::string m_deleteQuestion;
};

// GROUPCMPCHGTRANS: every camp-change line of the animals in the herd.
class CampChangeLinesWindow : public BrowseWindow {
  Q_OBJECT

public:
  explicit CampChangeLinesWindow(Session& session);

  void takeBackHighlighted();
  void groupCampChange();
  // Insert is a group camp change; Delete takes back the highlighted line.
  void insertRecord() override { groupCampChange(); }
  void deleteRecord() override { takeBackHighlighted(); }

protected:
  bool init() override;
  void listReset() override;

private:
  QPushButton* m_delete = nullptr;
  // Delete's question, in the user's language.
  std::string m_deleteQuestion;
};

// What both camp forms share: a date with its calendar button, a camp code with its description
// and the camp picker, and OK.
class CampFormBase : public ProcedureWindow {
  Q_OBJECT

public:
  CampFormBase(Session& session, WindowIdentity identity, const std::string& datePicture,
               const std::string& closeText);

  QLineEdit* dateEntry() const { return m_date; }
  // Puts the focus on the date or camp a posting was refused for; false when it was not.
  bool focusLacking(const CampChangeResult& outcome);
  QLineEdit* campEntry() const { return m_camp; }
  LONG date() const { return m_dateValue; }
  std::string camp() const;
  void setDate(LONG date);
  void setCamp(const std::string& code);

  // The buttons' actions.
  void pickDate();
  virtual void post() = 0;

protected:
  bool init() override;
  void reject() override;

  // The camp of the entry, or blank when it is not on file.
  bool campKnown();
  // CAMPS as picker; true (with the camp in the entry) when one was chosen.
  bool pickCamp();
  // Takes the typed date; false (focus on the date) when it is not a date.
  bool takeDate();
  void showDescription();
  // Whether the camp picker opens as the user moves into the camp entry or leaves it with Tab;
  // accepted: the entry was left with a changed text.
  virtual bool campWanted() = 0;
  virtual void campAccepted() = 0;

  QVBoxLayout* m_top = nullptr;

private:
  std::string m_datePicture;
  LONG m_dateValue = 0;
  QLineEdit* m_date = nullptr;
  QLineEdit* m_camp = nullptr;
  QLabel* m_description = nullptr;
  bool m_picking = false;
};

// CAMPCHANGEFORM: date and new camp of the animal in the session's FLA01 buffer.
class CampChangeForm : public CampFormBase {
  Q_OBJECT

public:
  explicit CampChangeForm(Session& session);
  void post() override;

protected:
  bool init() override;
  bool campWanted() override;
  void campAccepted() override;

private:
  std::string m_animal;
};

// GROUPCAMPCHANGE: moves the tagged animals in the herd to one camp on one date.
class GroupCampChangeForm : public CampFormBase {
  Q_OBJECT

public:
  explicit GroupCampChangeForm(Session& session);
  void post() override;
  void selectAnimals();

protected:
  bool init() override;
  bool campWanted() override;
  void campAccepted() override;

private:
  // The tagged animals as the form took them (on opening, and as the user leaves the tag list):
  // OK moves those, whatever another window or computer tags meanwhile.
  ListedCodes m_listed;
};

std::unique_ptr<ProcedureWindow> makeChangeCampsWindow(Session& session);

void CHANGECAMPS(Session& session);
void CAMPCHANGEFORM(Session& session);
void GROUPCMPCHGTRANS(Session& session);
void GROUPCAMPCHANGE(Session& session);

// CHANGECAMPS, CAMPCHANGEFORM, GROUPCMPCHGTRANS, GROUPCAMPCHANGE and the interest procedures.
void registerCampInterestProcedures(ProcedureRegistry& registry);

} // namespace ptl
