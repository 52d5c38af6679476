#pragma once
// The interest windows: the list of interest documents (INTEREST), the posting's form
// (INTERESTFORM), for the herd or for one sales group, and RECALCULATEINTEREST. The postings
// themselves are transactions/charges/interest.h.

#include "platform/base/decimal.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/procedure_window.h"
#include "transactions/charges/interest.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ptl {

class ProcedureRegistry;
class Session;

// INTEREST: the interest documents, with Insert (a new posting) and Delete.
class InterestWindow : public BrowseWindow {
  Q_OBJECT

public:
  explicit InterestWindow(Session& session);

  void insertPosting();
  void deleteHighlighted();
  // Insert posts the interest; Delete reverses the highlighted document.
  void insertRecord() override { insertPosting(); }
  void deleteRecord() override { deleteHighlighted(); }

protected:
  bool init() override;
  void listReset() override;

private:
  QPushButton* m_delete = nullptr;
  // Delete's question and its box's title, in the user's language.
  std::string m_deleteQuestion, m_deleteCaption;
};

// INTERESTFORM: the posting, for the herd or (with a date) for one sales group on its out date.
class InterestForm : public ProcedureWindow {
  Q_OBJECT

public:
  InterestForm(Session& session, LONG salesGroup = 0, LONG date = 0);

  ULONG documentNumber() const { return m_documentNumber; }
  void post();
  void selectAnimals();
  void pickDate();
  // The rate's look-up (on entering the rate) and the account's (on accepting it); each also
  // opens when its field is left with Tab while its value is not on file. True when the rate or
  // account is on file afterwards.
  bool lookUpRate();
  bool lookUpAccount();

protected:
  bool init() override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::optional<Number> rate();
  bool rateOnFile();
  CodeFound accountOnFile();
  void showAccount();

  LONG m_salesGroup;
  LONG m_outDate;
  ULONG m_documentNumber = 0;
  ListedCodes m_listed; // the tagged animals as the form took them
  bool m_picking = false;
  QCheckBox* m_all = nullptr;
  QPushButton* m_select = nullptr;
  QLineEdit* m_date = nullptr;
  QPushButton* m_calendar = nullptr;
  QLineEdit* m_rate = nullptr;
  QLineEdit* m_account = nullptr;
  QLabel* m_description = nullptr;
};

std::unique_ptr<ProcedureWindow> makeInterestWindow(Session& session);

void INTEREST(Session& session);
// The animals-out form calls it with its sales group and out date; the menu's form, without.
void INTERESTFORM(Session& session, LONG salesGroup = 0, LONG date = 0);

// Rebuilds the interest of every animal (recalculateInterest) and tells how it went.
void RECALCULATEINTEREST(Session& session);

void registerInterestProcedures(ProcedureRegistry& registry);

} // namespace ptl
