/*
 * Edits one sales group of animals going out. In Add mode it starts from a new group number and an
 * empty record. In Change mode it starts from the FLS10 record the caller left in the buffer and
 * from that group's animals. The form keeps its own list of animal codes, replaced only when the
 * user leaves the animal selection, and on OK gather hands that list and the fields to
 * postAnimalsOut. Three tabs hold the fields of the three out types: acceptOutType empties the
 * other types' fields and enables one tab, and applyPriceRules keeps the price-per boxes, split
 * and price in step. Booking steps run through AnimalsOutCalls and freeze the date and selection,
 * and kill resets the tags however the form closes.
 */
#include "transactions/out/animals_out_form_window.h"
#include "platform/base/user_language.h"

#include "data/numbering.h"
#include "data/posting_runner.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/looked_up.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/form_rows.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/shown_text.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/charges/interest_windows.h"
#include "transactions/out/animals_out.h"
#include "transactions/out/animals_out_list_window.h"
#include "transactions/posting/cost_prompt_window.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/retagging.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

namespace {

// Formats with the form's date picture and trims the padding the picture leaves.
std::string dateText(LONG date) {
  return trimmed(formatDate("@d17", date));
}

// Auto-default is off so Enter in a field presses no button but OK, which is made the default.
QPushButton* button(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}
QLineEdit* entry(QWidget* parent, const char* name, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}
// Read-only display: right-aligned and left out of the focus chain.
QLineEdit* shownField(QWidget* parent, const char* name, int width) {
  QLineEdit* e = entry(parent, name, width);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  return e;
}
// The minimum width leaves room for a description beside its code.
QLabel* described(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setMinimumWidth(150);
  return l;
}

// ---- EDITANIMALSOUT ----

class AnimalsOutForm : public ProcedureWindow {
public:
  // The mode is fixed here for the whole life of the form.
  AnimalsOutForm(Session& session, PostingMode mode)
      : ProcedureWindow(session, {"EditAnimalsOut", "Insert Out Animals", "Window", "PTL08", ""}),
        m_mode(mode) {}

protected:
  bool init() override {
    Session& s = session();
    // Any file that fails to open stops the form before anything is built.
    if (!openFiles({&s.access<FLS10>(), &s.access<FLA01>(), &s.access<FLT10>(), &s.access<FLT01>(),
                    &s.access<FLO01>(), &s.access<FLC01>(), &s.access<FLA10>(),
                    &s.access<FLB10>()}))
      return false;
    auto& s10 = s.access<FLS10>();
    // The wait cursor covers numbering and tagging, and it is restored on both paths before any
    // message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PostingResult tagged;
    if (m_mode == PostingMode::Add) {
      // The number procedure empties the buffer: a new group starts with no out type.
      s10.record.clear();
      const LONG number = GETS10NUMBER(s);
      s10.record.clear();
      s10.record.SalesGroup = number;
      m_group = s10.record;
      // A new group tags with number 0. Its result is shown only after the cursor is back.
      tagged = tagSalesGroupAnimals(s, 0);
    } else {
      m_group = s10.record;
      // Only a change sets m_asOpened and m_typeAtOpen, so gather passes no prior group and type 0
      // when adding.
      m_asOpened = m_group;
      m_typeAtOpen = m_group.OutType;
      tagged = tagSalesGroupAnimals(s, m_group.SalesGroup);
      // The group's own animals are the list a change starts from, whatever is tagged later.
      if (DbResult r = salesGroupAnimals(s, m_group.SalesGroup, m_animals); !r) {
        QApplication::restoreOverrideCursor();
        // A failed read of the group's animals closes the form before it is built.
        showPostingResult(s.userPort(), PostingResult::failed(r));
        return false;
      }
    }
    QApplication::restoreOverrideCursor();
    showPostingResult(s.userPort(), tagged);

    build();
    // Asked for in both modes, so the translator knows it whichever mode opens.
    const std::string editTitle = translatedText("Edit Out Animals", "EditTitle");
    if (m_mode == PostingMode::Change)
      setModeTitle(editTitle);
    m_deletePreviousQuestion = translatedText(
        "Are you sure you want to delete all additional transactions?", "DeletePreviousQuestion");
    m_deleteCaption = translatedText("Confirm delete", "DeleteCaption");
    show(m_group);
    // For example, a new group with PricePer 0 opens as a group price, with the price field
    // enabled.
    m_pricePer = m_group.PricePer == 0 ? 1 : m_group.PricePer; // the price rules at open
    m_priceSplit = m_group.PriceSplit;
    // The split is cleared here unless the price is per group.
    applyPriceRules();
    // Only the first tab is open until an out type is chosen.
    enableTabs(0);
    if (m_mode == PostingMode::Change) {
      // Empties the other types' fields without moving the focus. For a slaughtered group this
      // also resets the price rules set above.
      acceptOutType(m_group.OutType, false);
      // A group being changed has its date and animals fixed from the start.
      freezeChoice(true);
    }
    // Empty when adding, so the list starts with no animals.
    m_list->read(m_animals);
    showDescriptions();
    return true;
  }

  void kill() override {
    // However the form closes, the tags of the animals now out are cleared.
    showPostingResult(session().userPort(), RESETCOUNTERS(session()));
  }

private:
  void build() {
    auto* box = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    m_number = shownField(this, "?S10:SALESGROUP", 70);
    m_date = entry(this, "?S10:OUTDATE", 100);
    markDateEntry(m_date, "@d17");
    m_calendar = button(this, "...", "?CAL");
    m_calendar->setMaximumWidth(28);
    m_select = button(this, "Select animals", "?SELECTANIMALS");
    // The calendar and Select animals buttons sit beside the date.
    addFormRows(top, {{"Out group :", m_number}, {"Date :", m_date, {m_calendar, m_select}}});
    top->setColumnStretch(4, 1);
    box->addLayout(top);

    auto* booking = new QHBoxLayout;
    m_additional = button(this, "Additional transactions", "?ADDITTRANS");
    m_interest = button(this, "Calculate interest", "?CALCINTEREST");
    m_deletePrevious = button(this, "Del prev. transactions", "?DELPREVIOUS");
    m_weights = button(this, "Enter/Delete weights", "?ENTERWEIGHTS");
    for (QPushButton* b : {m_additional, m_interest, m_deletePrevious, m_weights})
      booking->addWidget(b);
    booking->addStretch(1);
    box->addLayout(booking);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    RadioRow outType =
        radioRow(this, "Out Type", "?S10:OUTTYPE", {"1 - Left herd", "2 - Sold", "3 - Slaughtered"},
                 "?S10:OUTTYPE:Radio");
    // Button ids are the out type values, which show and acceptOutType rely on.
    m_outTypes = outType.group;
    left->addWidget(outType.box);

    buildSheet();
    left->addWidget(m_sheet, 1);
    middle->addLayout(left, 1);

    auto* right = buildList();
    middle->addLayout(right);
    box->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = button(this, "OK", "?OK");
    m_ok->setDefault(true);
    m_cancel = button(this, "Cancel", "?CANCEL");
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    box->addLayout(buttons);

    // wire runs last because its connections need every control built above.
    wire();
    resize(760, 420);
  }

  // A tab of the sheet and the grid of its rows.
  struct Page {
    QWidget* tab;
    QGridLayout* grid;
  };
  static Page newPage(const char* name) {
    auto* tab = new QWidget;
    tab->setObjectName(name);
    // The grid is owned by the tab, so both go with the sheet.
    return {tab, new QGridLayout(tab)};
  }
  // Adds the page to the sheet, its rows from `rows` on and its columns after the third keeping
  // the spare room.
  void addPage(const Page& page, int rows, const char* title) {
    page.grid->setRowStretch(rows, 1);
    page.grid->setColumnStretch(3, 1);
    m_sheet->addTab(page.tab, title);
  }
  // The client and account entries of a tab with their descriptions, named after `suffix`.
  struct ClientAndAccount {
    QLineEdit* client;
    QLabel* clientName;
    QLineEdit* account;
    QLabel* accountName;
  };
  // The Sold tab uses the plain names and the Slaughtered tab adds ":2", so "?S10:CLIENTSCODE"
  // becomes "?S10:CLIENTSCODE:2".
  static ClientAndAccount clientAndAccount(QWidget* tab, const std::string& suffix) {
    auto name = [&suffix](const char* base) { return std::string(base) + suffix; };
    return {entry(tab, name("?S10:CLIENTSCODE").c_str(), 60),
            described(tab, name("?C01:NAME").c_str()), entry(tab, name("?S10:ACCCODE").c_str(), 50),
            described(tab, name("?A10:DESCRIPTION").c_str())};
  }

  // The tabs of the three out types.
  void buildSheet() {
    m_sheet = new QTabWidget(this);
    m_sheet->setObjectName("?SHEET1");
    // Left herd.
    Page left = newPage("?TAB1");
    QWidget* tab1 = left.tab;
    m_outCode = entry(tab1, "?S10:OUTCODE", 40);
    m_reason = described(tab1, "?O01:DESCRIPTION");
    m_remark = entry(tab1, "?S10:REMARK", 280);
    // Remarks are limited to 40 characters.
    m_remark->setMaxLength(40);
    addFormRows(left.grid, {{"Out reason :", m_outCode, {m_reason}},
                            {.prompt = "Remark :", .control = m_remark, .span = 2}});
    addPage(left, 2, "Left Herd");
    // Sold.
    Page sold = newPage("?TAB2");
    QWidget* tab2 = sold.tab;
    ClientAndAccount s = clientAndAccount(tab2, "");
    m_client = s.client;
    m_clientName = s.clientName;
    m_account = s.account;
    m_accountName = s.accountName;
    // Returns the next free row, which the split and price rows below start from.
    int row = addFormRows(
        sold.grid,
        {{.prompt = "Out client :", .control = m_client, .beside = {m_clientName}, .besideSpan = 2},
         {.prompt = "Account :",
          .control = m_account,
          .beside = {m_accountName},
          .besideSpan = 2}});
    RadioRow split = radioRow(tab2, "Split price per :", "?S10:PRICESPLIT", {"Mass", "# Animals"},
                              "?S10:PRICESPLIT:Radio");
    m_split = split.box;
    m_splits = split.group;
    // The two check boxes act as one choice, kept exclusive by their clicked handlers rather than
    // by Qt.
    auto* per = new QGroupBox("PER ANIMAL / GROUP", tab2);
    per->setObjectName("?PERGROUP");
    auto* perRow = new QHBoxLayout(per);
    m_perAnimal = new QCheckBox(per);
    m_perAnimal->setObjectName("?S10:PRICEPER:2");
    m_perGroup = new QCheckBox(per);
    m_perGroup->setObjectName("?S10:PRICEPER");
    perRow->addWidget(m_perAnimal);
    perRow->addWidget(m_perGroup);
    perRow->addStretch(1);
    m_price = entry(tab2, "?S10:SALESINCOME", 110);
    markNumberEntry(session(), m_price, "@n-15.2");
    addFormRows(sold.grid, {{.control = m_split, .beside = {per}, .span = 2}, {"Price :", m_price}},
                row);
    // Row 4 follows the client, account, split and price rows and takes the spare height.
    addPage(sold, 4, "Sold");
    // Slaughtered.
    Page slaughtered = newPage("?TAB3");
    ClientAndAccount sl = clientAndAccount(slaughtered.tab, ":2");
    m_client2 = sl.client;
    m_clientName2 = sl.clientName;
    m_account2 = sl.account;
    m_accountName2 = sl.accountName;
    auto* income = new QLabel("Income after grading", slaughtered.tab);
    income->setObjectName("?STRING13");
    addFormRows(slaughtered.grid, {{"Out client :", m_client2, {m_clientName2}},
                                   {.control = income, .span = 3},
                                   {"Account :", m_account2, {m_accountName2}}});
    addPage(slaughtered, 3, "Slaughtered");
  }

  // The animals of the group, with their count and total mass under them.
  QVBoxLayout* buildList() {
    auto* right = new QVBoxLayout;
    // The list calls listRead after every read with the count and total mass.
    m_list = new AnimalsOutList(
        session(), [this](int count, ULONG totalMass) { listRead(count, totalMass); }, this);
    right->addWidget(m_list, 1);
    auto* totals = new QGridLayout;
    m_count = shownField(this, "?LISTCOUNT", 70);
    m_totalMass = shownField(this, "?LOC:TOTALMASS", 70);
    addFormRows(totals, {{"Count :", m_count}, {"Total Mass :", m_totalMass}});
    right->addLayout(totals);
    return right;
  }

  // The look-ups and signals of the controls built.
  void wire() {
    // A reason, client or account not on file opens its list as the user moves into its field or
    // leaves it with Tab.
    const std::pair<QLineEdit*, const char*> lists[] = {{m_outCode, "LEFTHERDREASONS"},
                                                        {m_client, "OUTCLIENTS"},
                                                        {m_client2, "OUTCLIENTS"},
                                                        {m_account, "ACCOUNTS"},
                                                        {m_account2, "ACCOUNTS"}};
    for (auto [e, procedure] : lists) {
      // A list opens only while the form is visible, while the form is not filling fields itself,
      // and while the code is not on file.
      attachLookup(e, {[this, e = e] {
                         return isVisible() && !m_lookingUp && onFile(e) == CodeFound::NotOnFile;
                       },
                       [this, e = e, procedure = procedure] { return lookUp(e, procedure); }});
      // Every edit refreshes the descriptions on both tabs.
      connect(e, &QLineEdit::textChanged, this, [this] { showDescriptions(); });
    }
    // The client and the account are one field each, shown on two tabs.
    for (auto [one, other] : {std::pair{m_client, m_client2}, std::pair{m_client2, m_client},
                              std::pair{m_account, m_account2}, std::pair{m_account2, m_account}})
      connect(one, &QLineEdit::textChanged, other, [other = other](const QString& t) {
        if (other->text() != t)
          other->setText(t);
      });
    // A click on an out type applies that type at once, clearing the other types' fields.
    connect(m_outTypes, &QButtonGroup::idClicked, this, [this](int id) { acceptOutType(id); });
    connect(m_splits, &QButtonGroup::idClicked, this,
            [this](int id) { m_priceSplit = static_cast<BYTE>(id); });
    connect(m_perAnimal, &QCheckBox::clicked, this, [this](bool on) {
      // Unchecking per animal falls back to per group, so one box always ends up checked.
      m_pricePer = on ? 2 : 1;
      if (on)
        m_priceSplit = 2;
      applyPriceRules();
    });
    connect(m_perGroup, &QCheckBox::clicked, this, [this](bool on) {
      // Unchecking per group gives per animal. The price and split are then disabled and the split
      // is cleared.
      m_pricePer = on ? 1 : 2;
      applyPriceRules();
    });
    connect(m_calendar, &QPushButton::clicked, this, [this] {
      pickDateInto(session(), *m_date, "@d17", this);
    });
    connect(m_select, &QPushButton::clicked, this, [this] {
      // The selection tags animals, and takeTagged then replaces the form's list with what was
      // tagged.
      callByName(session(), "SELECTANIMALS", NoRequest);
      takeTagged();
      stepDone();
    });
    connect(m_additional, &QPushButton::clicked, this, [this] { book(true); });
    connect(m_interest, &QPushButton::clicked, this, [this] { book(false); });
    connect(m_deletePrevious, &QPushButton::clicked, this, [this] { deletePrevious(); });
    connect(m_weights, &QPushButton::clicked, this, [this] { enterWeights(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { post(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  }

  void show(const FLS10& g) {
    m_lookingUp = true; // filling the fields must not open their lists
    m_number->setText(q(std::to_string(g.SalesGroup)));
    m_date->setText(q(dateText(g.OutDate)));
    // A type with no button, such as 0 for a new group, leaves no out type checked.
    if (QAbstractButton* r = m_outTypes->button(g.OutType))
      r->setChecked(true);
    else
      uncheck(m_outTypes);
    m_outCode->setText(q(g.OutCode.str()));
    m_remark->setText(q(g.Remark.str()));
    // Only the Sold tab's fields are set here, and the mirroring connections copy them into the
    // Slaughtered tab.
    m_client->setText(q(g.ClientsCode.str()));
    m_account->setText(q(g.AccCode.str()));
    m_price->setText(q(numberText("@n-15.2", g.SalesIncome.value(), 2)));
    m_lookingUp = false;
    showDescriptions();
  }

  // An exclusive group keeps one button checked, so exclusivity is lifted while all are cleared.
  static void uncheck(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
      b->setChecked(false);
    group->setExclusive(true);
  }

  void showDescriptions() {
    Session& s = session();
    // Each code is upper-cased before its look-up, matching how gather stores it.
    auto reason = lookedUp<FLO01>(
        s.access<FLO01>(), FLO01::OutCodeKey,
        [this](FLO01& r) { r.OutCode = m_outCode->text().toUpper().toStdString(); },
        FLO01::desc().fieldIndex("Description"));
    auto client = lookedUp<FLC01>(
        s.access<FLC01>(), FLC01::ClientsCodeKey,
        [this](FLC01& r) { r.ClientsCode = m_client->text().toUpper().toStdString(); },
        FLC01::desc().fieldIndex("Name"));
    auto account = lookedUp<FLA10>(
        s.access<FLA10>(), FLA10::AccCodeKey,
        [this](FLA10& r) { r.AccCode = m_account->text().toUpper().toStdString(); },
        FLA10::desc().fieldIndex("Description"));
    m_reason->setText(q(trimmed(reason)));
    m_clientName->setText(q(trimmed(client)));
    // Client and account descriptions show on both tabs, as their codes do.
    m_clientName2->setText(q(trimmed(client)));
    m_accountName->setText(q(trimmed(account)));
    m_accountName2->setText(q(trimmed(account)));
  }

  // Whether the code in a reason, client or account field is on file.
  CodeFound onFile(QLineEdit* field) {
    // Trimmed and upper-cased as gather stores the code.
    const std::string code = field->text().trimmed().toUpper().toStdString();
    Session& s = session();
    if (field == m_outCode)
      return findCode(s.access<FLO01>(), FLO01::OutCodeKey, code);
    if (field == m_client || field == m_client2)
      return findCode(s.access<FLC01>(), FLC01::ClientsCodeKey, code);
    // Any other field counts as an account field.
    return findCode(s.access<FLA10>(), FLA10::AccCodeKey, code);
  }

  // The field's list to choose from; true when a code was chosen.
  bool lookUp(QLineEdit* field, const char* procedure) {
    Session& s = session();
    // Set while the list is open, so the focus coming back to the field does not open the list
    // again.
    m_lookingUp = true;
    // With SelectRecord, the chosen record is left in the file's buffer, which is read below.
    const bool chosen = callByName(s, procedure, SelectRecord);
    if (chosen) {
      if (field == m_outCode)
        field->setText(q(s.buffer<FLO01>().OutCode.str()));
      else if (field == m_client || field == m_client2)
        field->setText(q(s.buffer<FLC01>().ClientsCode.str()));
      else
        field->setText(q(s.buffer<FLA10>().AccCode.str()));
    }
    m_lookingUp = false;
    showDescriptions();
    return chosen;
  }

  void enableTabs(int only) {
    // only 0 enables just the first tab, and 1 to 3 enables only that type's tab. For example, 3
    // leaves tabs 0 and 1 disabled and tab 2 current.
    for (int i = 0; i < 3; ++i)
      m_sheet->setTabEnabled(i, only == 0 ? i == 0 : i == only - 1);
    m_sheet->setCurrentIndex(only == 0 ? 0 : only - 1);
  }

  // The out type chosen: the fields of the other types are emptied and only its tab is open.
  void acceptOutType(int type, bool focus = true) {
    // Clearing fields fires their change signals, so look-ups are held off meanwhile.
    m_lookingUp = true;
    // Left herd clears the client and account, and the mirrors clear the Slaughtered tab's copies
    // too.
    if (type == kOutLeftHerd) {
      m_client->clear();
      m_account->clear();
      m_pricePer = 0;
      m_priceSplit = 0;
    } else {
      m_outCode->clear();
      m_remark->clear();
      if (type == kOutSlaughtered) {
        m_pricePer = 0;
        m_priceSplit = 0;
      }
    }
    m_lookingUp = false;
    // A type outside 1 to 3 stops after the clearing and leaves the tabs as they were.
    if (type < kOutLeftHerd || type > kOutSlaughtered)
      return;
    applyPriceRules();
    enableTabs(type);
    if (focus) {
      m_lookingUp = true; // the focus alone must not open a list here
      (type == kOutLeftHerd ? m_outCode : type == kOutSold ? m_client : m_client2)->setFocus();
      m_lookingUp = false;
    }
  }

  // The price is entered only for a group price, split by mass or number.
  void applyPriceRules() {
    // A PricePer of 0 leaves both boxes unchecked.
    m_perAnimal->setChecked(m_pricePer == 2);
    m_perGroup->setChecked(m_pricePer == 1);
    const bool group = m_pricePer == 1;
    m_price->setEnabled(group);
    m_split->setEnabled(group);
    // For example, switching to per animal clears the split, and no split radio stays checked.
    if (!group)
      m_priceSplit = 0;
    if (QAbstractButton* r = m_splits->button(m_priceSplit))
      r->setChecked(true);
    else
      uncheck(m_splits);
  }

  // The out date and the choice of animals can no longer change once postings were booked.
  void freezeChoice(bool frozen) {
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_calendar),
                       static_cast<QWidget*>(m_select)})
      w->setEnabled(!frozen);
  }

  // The list was read: its count and mass, and the booking buttons while it has animals.
  void listRead(int count, ULONG totalMass) {
    m_count->setText(q(std::to_string(count)));
    m_totalMass->setText(q(std::to_string(totalMass)));
    // With no animals listed, the booking buttons are off.
    for (QPushButton* b : {m_additional, m_interest, m_deletePrevious, m_weights})
      b->setEnabled(count > 0);
  }

  // The animals tagged as the user leaves the tag list are the form's list from now on: OK books
  // those, whatever another window or computer tags meanwhile. A failed read keeps the list.
  void takeTagged() {
    const ListedAnimals tagged = listedAnimals(session());
    if (!tagged.read)
      return;
    m_animals.clear();
    // Only the codes are kept, and the list re-reads its rows from them.
    for (const ListedAnimal& a : tagged.animals)
      m_animals.push_back(a.code);
    m_list->read(m_animals);
  }

  // After a step of the form: the list takes in what the step wrote, and the codes' descriptions
  // follow what it may have added.
  void stepDone() {
    m_list->catchUp();
    showDescriptions();
  }

  std::optional<LONG> outDate() {
    const std::string text = trimmed(m_date->text().toStdString());
    if (text.empty())
      return 0;
    std::optional<int32_t> d = parseDate(Picture::parse("@d17"), text);
    if (!d)
      return std::nullopt;
    return *d;
  }

  // The interest or the additional transactions of the group on its out date.
  void book(bool additional) {
    // When no date comes back, nothing is booked.
    std::optional<LONG> date = takeRequiredDate(session(), m_date, "@d17");
    if (!date)
      return;
    // The user's right to the posting it starts, as though started by name.
    if (!mayStartProcedure(additional ? "ADDITTRANS" : "INTERESTFORM", session()))
      return;
    // The called posting starts as an add, as the browse's form does for Insert.
    setAddOrChange(PostingMode::Add);
    AnimalsOutCalls calls = animalsOutCalls(session());
    auto& call = additional ? calls.additional : calls.interest;
    if (call)
      call(session(), m_group.SalesGroup, *date);
    // Once something is booked, the date and animals can no longer change.
    freezeChoice(true);
    stepDone();
  }

  void deletePrevious() {
    if (!confirm(session(), m_deletePreviousQuestion, m_deleteCaption))
      return;
    DELPREVTRANS(session(), m_group.SalesGroup);
    // In Add mode, deleting the previous transactions frees the date and selection again, while a
    // changed group stays frozen.
    if (m_mode == PostingMode::Add)
      freezeChoice(false);
    stepDone();
  }

  void enterWeights() {
    std::optional<LONG> date = takeRequiredDate(session(), m_date, "@d17");
    if (!date)
      return;
    if (!mayStartProcedure("GROUPWEIGHING", session()))
      return;
    if (AnimalsOutCalls calls = animalsOutCalls(session()); calls.groupWeighing)
      calls.groupWeighing(session(), *date);
    stepDone();
  }

  // What the form holds, or nothing when the date is not a date (it gets the focus).
  std::optional<AnimalsOutInput> gather() {
    AnimalsOutInput in;
    in.mode = m_mode;
    in.typeAtOpen = m_typeAtOpen;
    in.asOpened = m_asOpened;
    in.animals = m_animals;
    // A bad date stops the gathering.
    std::optional<LONG> date = takeDate(session(), m_date, "@d17");
    if (!date)
      return std::nullopt;
    // A bad price stops it too.
    std::optional<std::int64_t> price = takeNumber(session(), m_price, "@n-15.2");
    if (!price)
      return std::nullopt;
    // A code typed and not on file is told; a blank one is the posting's to refuse.
    const int type = m_outTypes->checkedId();
    // For example, with no type checked, checkedId is -1 and the Slaughtered tab's fields are the
    // ones checked.
    const std::vector<QLineEdit*> codes = type == kOutLeftHerd ? std::vector{m_outCode}
                                          : type == kOutSold   ? std::vector{m_client, m_account}
                                                               : std::vector{m_client2, m_account2};
    if (!codesOnFile(session(), codes, [this](QLineEdit* e) { return onFile(e); }))
      return std::nullopt;
    FLS10& g = in.group;
    g = m_group;
    g.OutDate = *date;
    // With no type checked, the group's type becomes 0.
    g.OutType = static_cast<BYTE>(std::max(0, m_outTypes->checkedId()));
    g.OutCode = m_outCode->text().trimmed().toUpper().toStdString();
    g.Remark = m_remark->text().toStdString();
    // The Sold tab's fields hold the codes for both tabs, since the two are mirrored.
    g.ClientsCode = m_client->text().trimmed().toUpper().toStdString();
    g.AccCode = m_account->text().trimmed().toUpper().toStdString();
    g.PricePer = m_pricePer;
    g.PriceSplit = m_priceSplit;
    g.SalesIncome = Number::scaled(*price, 2);
    // Lets the posting ask for a price per animal code while it runs.
    in.askPrice = [this](const std::string& code) { return OUTPRICEFORM(session(), code); };
    return in;
  }

  // Moves to the field the posting refused, without opening its list.
  void focusOn(AnimalsOutField field) {
    m_lookingUp = true; // moving the focus must not open a list
    switch (field) {
    case AnimalsOutField::OutDate:
      m_date->setFocus();
      break;
    case AnimalsOutField::OutType:
      // The out type takes the focus on its first radio.
      if (QAbstractButton* r = m_outTypes->button(kOutLeftHerd))
        r->setFocus();
      break;
    case AnimalsOutField::OutCode:
      m_outCode->setFocus();
      break;
    case AnimalsOutField::Client:
      (m_outTypes->checkedId() == kOutSold ? m_client : m_client2)->setFocus();
      break;
    case AnimalsOutField::Account:
      (m_outTypes->checkedId() == kOutSold ? m_account : m_account2)->setFocus();
      break;
    case AnimalsOutField::Price:
      m_price->setFocus();
      break;
    case AnimalsOutField::PriceSplit:
      if (QAbstractButton* r = m_splits->button(1))
        r->setFocus();
      break;
    default:
      break;
    }
    m_lookingUp = false;
  }

  void post() {
    std::optional<AnimalsOutInput> in = gather();
    if (!in)
      return;
    AnimalsOutResult r = whileBusy([&] { return postAnimalsOut(session(), *in); });
    // On failure, the messages are shown and the refused field gets the focus, and the form stays
    // open.
    if (!r.posting) {
      showPostingResult(session().userPort(), r.passedOver, r.posting);
      focusOn(r.field);
      return;
    }
    if (r.anyBookedOut()) {
      // The posted group is left in the buffer for the caller.
      session().access<FLS10>().record = r.group;
      showPostingResult(session().userPort(), r.passedOver,
                        PostingResult::posted(animalsOutPostedText(r)));
      finish(RequestCompleted);
      return;
    }
    // Every animal listed was passed over: why, in one message.
    showPostingResult(session().userPort(), r.passedOver, r.posting);
    // Nothing was booked out: the group starts again empty but for its number.
    const LONG number = m_group.SalesGroup;
    m_group.clear();
    m_group.SalesGroup = number;
    show(m_group);
    // Unlike at open, the cleared group gets no price rule.
    m_pricePer = 0;
    m_priceSplit = 0;
    applyPriceRules();
    // Only the first tab stays open until a type is chosen again.
    enableTabs(0);
    stepDone();
  }

  PostingMode m_mode;
  FLS10 m_group{};
  std::optional<FLS10> m_asOpened; // a change: the group as the form opened it
  std::vector<std::string> m_animals; // the form's own list, in code order
  // The out type at open, which stays 0 when adding.
  BYTE m_typeAtOpen = 0;
  // 0 for none, 1 per group, 2 per animal, as the check boxes show.
  BYTE m_pricePer = 0;
  // Holds the split radio's id, or 0 when none is checked.
  BYTE m_priceSplit = 0;
  // True while the form itself sets text or focus. The look-up condition in wire then opens no
  // list.
  bool m_lookingUp = false;
  // Delete previous's question and its box's title, in the user's language.
  std::string m_deletePreviousQuestion, m_deleteCaption;

  QLineEdit *m_number = nullptr, *m_date = nullptr;
  QPushButton *m_calendar = nullptr, *m_select = nullptr, *m_additional = nullptr,
              *m_interest = nullptr, *m_deletePrevious = nullptr, *m_weights = nullptr;
  QButtonGroup* m_outTypes = nullptr;
  QTabWidget* m_sheet = nullptr;
  QLineEdit *m_outCode = nullptr, *m_remark = nullptr, *m_client = nullptr, *m_account = nullptr,
            *m_client2 = nullptr, *m_account2 = nullptr, *m_price = nullptr;
  QLabel *m_reason = nullptr, *m_clientName = nullptr, *m_accountName = nullptr,
         *m_clientName2 = nullptr, *m_accountName2 = nullptr;
  QGroupBox* m_split = nullptr;
  QButtonGroup* m_splits = nullptr;
  QCheckBox *m_perAnimal = nullptr, *m_perGroup = nullptr;
  AnimalsOutList* m_list = nullptr;
  QLineEdit *m_count = nullptr, *m_totalMass = nullptr;
  QPushButton *m_ok = nullptr, *m_cancel = nullptr;
};

} // namespace

AnimalsOutCalls defaultAnimalsOutCalls() {
  AnimalsOutCalls calls;
  calls.interest = [](Session& s, LONG group, LONG date) { INTERESTFORM(s, group, date); };
  // The default calls start the additional transactions and the weighing by name, ignoring the
  // group and date.
  calls.additional = [](Session& s, LONG, LONG) { callByName(s, "ADDITTRANS", NoRequest); };
  calls.groupWeighing = [](Session& s, LONG) { callByName(s, "GROUPWEIGHING", NoRequest); };
  return calls;
}

AnimalsOutCalls animalsOutCalls(const Session& session) {
  // Any call the session's service leaves empty is filled from the defaults, so all three are set
  // on return.
  AnimalsOutCalls calls = session.service<AnimalsOutCalls>();
  AnimalsOutCalls defaults = defaultAnimalsOutCalls();
  if (!calls.interest)
    calls.interest = std::move(defaults.interest);
  if (!calls.additional)
    calls.additional = std::move(defaults.additional);
  if (!calls.groupWeighing)
    calls.groupWeighing = std::move(defaults.groupWeighing);
  return calls;
}

std::unique_ptr<ProcedureWindow> makeAnimalsOutForm(Session& session, PostingMode mode) {
  return std::make_unique<AnimalsOutForm>(session, mode);
}

void EDITANIMALSOUT(Session& session) {
  // The mode is taken once, now: a browse elsewhere may set the flag while the form is open.
  makeAnimalsOutForm(session, addOrChange())->run();
}

Number OUTPRICEFORM(Session& session, const std::string& animalCode) {
  // Asks for the price of one animal, with its code shown in the form.
  return askCost(session, {"OutPriceForm", CostPromptLook::CodeField}, animalCode);
}

void DELPREVTRANS(Session& session, LONG salesGroup) {
  // Deletes the group's previous transactions under the busy cursor, then shows the warnings and
  // result.
  const DocumentDeleteResult deleted =
      whileBusy([&] { return deletePreviousTransactions(session, salesGroup); });
  showPostingResult(session.userPort(), deleted.warnings, deleted.posting);
}

} // namespace ptl
