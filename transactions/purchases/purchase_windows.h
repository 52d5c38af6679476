#pragma once
// The purchase windows: the purchase groups browse (PURCHASE), the purchase-group picker
// (SELECTPURCHGROUP), the form of one group (EDITPURCHASE) and the form of one animal of a group
// entered per animal (PURCHASEFORM). What they post is done by transactions/purchases/purchases.h.

#include "data/dictionary.h"
#include "platform/framework/not_on_file.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"
#include "transactions/purchases/purchases.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ptl {

class ProcedureRegistry;

// A form whose OK posts rather than writing its record: code entries that open their file's
// browse as a look-up when the code is not on file.
class PurchaseFormBase : public UpdateForm {
  Q_OBJECT

public:
  using UpdateForm::UpdateForm;

protected:
  struct CodeEntry {
    QLineEdit* entry;
    FileManager* file; // the code's own file
    int key;
    int fileField;   // the code in its own file
    int recordField; // the code in the form's record
    std::string procedure;
  };
  // An entry for a code of the form's record, with its description beside it.
  QLineEdit* addCode(const std::string& prompt, const std::string& control, int recordField,
                     FileManager& file, int key, int fileField, const std::string& procedure,
                     QFormLayout* into, QWidget* beside);
  // Whether the code the record holds (or `code`) is on the code's file, or could not be read
  // (told as that once, through the file's error handler): findCode().
  CodeFound codeOnFile(const CodeEntry& c);
  CodeFound codeOnFile(const CodeEntry& c, const std::string& code);
  // Opens the code's browse to pick one; true when a code was chosen (and put in the record).
  bool lookUp(const CodeEntry& c);
  // Takes what was typed into entries not yet left; false when a text is not a value.
  bool takeTyped();

  // OK and Enter post: the record is written by the posting, not by the form.
  void accept() override;
  void fieldAccepted(int field) override;
  // OK pressed, the typed values taken.
  virtual void okPressed() = 0;

  // What a field refused at OK lacks.
  enum class Lacks { AboveZero, Text, Choice };
  // Tells the user what the field lacks, naming it, and puts the focus on it.
  void refuseLacking(QWidget* field, Lacks what);
  // Tells `text` and puts the focus on the field, where the user corrects it.
  void refuseAt(QWidget* field, const std::string& text);

  // A plain note with no title and no icon, as the animal forms give it (tell() always titles its
  // message with the product's name).
  static void note(Session& s, const std::string& text);

  std::vector<CodeEntry> m_codes;

private:
  bool m_inLookup = false;
};

// PURCHASEFORM: one animal of a group entered per animal. Writes no file: its values are read
// from animal() after it completes.
class PurchaseAnimalForm : public PurchaseFormBase {
  Q_OBJECT

public:
  // `index` counts from 1; `newGroup` follows the group form's mode.
  PurchaseAnimalForm(Session& session, int index, bool newGroup);
  const FLA01& animal() const { return m_taken; }
  // The masses of the group's animals, as far as they are known (the animals entered before this
  // one; for an edited group, the stored masses of those still to come): where the group gives
  // the price or the additional costs, the form shows the animal's shares as they will be posted,
  // which under a split by mass needs every mass. This animal's own is what it is given here.
  void setGroupMasses(std::vector<std::optional<Number>> masses) { m_masses = std::move(masses); }

protected:
  bool init() override;
  void okPressed() override;
  void fieldAccepted(int field) override;

private:
  // Puts the animal's shares of the group's price and additional costs in its record: 0 (blank)
  // while a mass they are split by is not known yet. Under a split by mass the list of the
  // group's animals shows every animal's mass as known and, once every mass is, its shares.
  void showGroupShares();

  int m_index;
  QTableWidget* m_shares = nullptr;
  bool m_newGroup;
  std::vector<std::optional<Number>> m_masses;
  FLA01 m_taken{};
};

// EDITPURCHASE: the form of one purchase group; OK posts the group.
class EditPurchaseForm : public PurchaseFormBase {
  Q_OBJECT

public:
  // The mode is read from the add-or-change flag when the form is made.
  explicit EditPurchaseForm(Session& session);

  // What OK posted (set when the form completed).
  const std::optional<PurchaseResult>& posted() const { return m_posted; }
  // Runs the per-animal form for animal `index` (from 1) and gives back its values, or nothing
  // when it was cancelled. Tests replace it to enter the animals.
  std::function<std::optional<FLA01>(int index)> askAnimal;

protected:
  bool init() override;
  void primed() override;
  void fieldAccepted(int field) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void okPressed() override;

private:
  struct Pair {
    QCheckBox* perAnimal;
    QCheckBox* perGroup;
    int field;
  };
  void applyFlags();
  // A group value is named by the prompt of its row.
  std::string nameOfField(const QWidget* field) const override;
  QWidget* entryOf(PurchaseAmount amount) const;

  bool m_newGroup;
  std::vector<Pair> m_pairs;
  std::vector<std::pair<const QWidget*, const QLabel*>> m_prompts;
  QLineEdit *m_number = nullptr, *m_groupNo = nullptr, *m_mass = nullptr, *m_price = nullptr,
            *m_addCosts = nullptr, *m_camp = nullptr, *m_breed = nullptr, *m_prefix = nullptr,
            *m_start = nullptr;
  QGroupBox *m_split = nullptr, *m_gender = nullptr;
  USHORT m_lowestStart = 0;
  std::optional<PurchaseResult> m_posted;
};

// The purchase groups browse.
class PurchaseBrowse : public BrowseWindow {
  Q_OBJECT

public:
  PurchaseBrowse(Session& session, std::vector<ListColumn> columns,
                 std::vector<BrowseOrder> orders);

  // The actions of the window's own buttons (public for tests).
  void ownInsert();
  void ownDelete();
  void selectBuyer();
  void selectSite();
  // Whether Edit and Delete act on the highlighted group.
  bool mayChange() const;

protected:
  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void listReset() override;

private:
  void updateButtons();
  QPushButton *m_ownInsert = nullptr, *m_ownDelete = nullptr, *m_buyer = nullptr, *m_site = nullptr;
  // Delete's question and its box's title, in the user's language.
  std::string m_deleteQuestion, m_deleteCaption;
};

// What the purchase groups browse and its picker show beside a group's codes (`group` is an FLB10):
// its buyer's name and its sale site's description.
std::string buyerName(Session& s, const void* group);
std::string siteDescription(Session& s, const void* group);

std::unique_ptr<PurchaseBrowse> makePurchaseWindow(Session& session);
std::unique_ptr<BrowseWindow> makeSelectPurchGroupWindow(Session& session);
std::unique_ptr<EditPurchaseForm> makeEditPurchaseForm(Session& session);

// The procedures: each runs its window with the session's request and leaves its response there.
void PURCHASE(Session& session);
void SELECTPURCHGROUP(Session& session);
void EDITPURCHASE(Session& session);
// Takes animal `index` (from 1) of the group in the FLB10 buffer, for a new group or an existing
// one; on completion the values are left in the FLA01 buffer.
void PURCHASEFORM(Session& session, LONG index, bool newGroup);

void registerPurchaseProcedures(ProcedureRegistry& registry);

} // namespace ptl
