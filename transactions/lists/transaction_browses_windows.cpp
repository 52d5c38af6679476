/*
 * Builds two browse windows over transaction files, each with tabs whose pick buttons sit on
 * stacked pages under the tab bar. The document list over FLT01 ranges its Month, Type and Account
 * tabs by whatever row a picker procedure leaves in the matching session buffer. The line list
 * over FLT10 is read-only. Its TrType tab filters by a set of codes, which it refills from FLT90
 * on opening and after the TrType picker runs. Both recompute debit and credit totals of the
 * listed rows whenever the list is reset. Free functions decide whether an additional document may
 * be edited or deleted, and register the two windows as named procedures.
 */
#include "transactions/lists/transaction_browses_windows.h"

#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/records/store.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/shown_text.h"
#include "transactions/charges/additional_windows.h"
#include "transactions/posting/posting_mode.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ptl {

namespace {

// Runs a picker or tag list of another library on the window's session with the select request.
void callPicker(Session& session, const char* name) {
  // The response is reset so that only what the called procedure writes is seen afterwards.
  session.GLOBALREQUEST = SelectRecord;
  session.GLOBALRESPONSE = NoResponse;
  // When no procedure of that name runs, the select request is withdrawn so it is not left
  // pending.
  if (!callProcedure(name, session, session.errors))
    session.GLOBALREQUEST = NoRequest; // nobody took the request
}

// A pick button on the page of one tab.
struct TabPick {
  // A null text gives the tab an empty page.
  const char* text = nullptr; // no button on this tab
  const char* name = nullptr;
  const char* tip = nullptr;
  std::function<void()> action;
};

// Under the tabs, one page per tab holding that tab's pick button, as on a sheet.
QStackedWidget* addTabPages(BrowseWindow& w, const std::vector<TabPick>& picks) {
  auto* pages = new QStackedWidget(&w);
  pages->setObjectName("?Pages");
  // Pages are added in the order of picks, and the tab bar's index selects the page, so the list
  // needs one entry per tab in tab order.
  for (const TabPick& p : picks) {
    auto* page = new QFrame(pages);
    page->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 3, 6, 3);
    if (p.text) {
      auto* b = new QPushButton(p.text, page);
      b->setObjectName(p.name);
      b->setAutoDefault(false);
      b->setIcon(w.style()->standardIcon(QStyle::SP_FileDialogContentsView));
      if (p.tip)
        b->setToolTip(p.tip);
      // The window is the connection's context, so the connection ends with the window.
      QObject::connect(b, &QPushButton::clicked, &w, p.action);
      row->addWidget(b);
    } else {
      // An empty page keeps the height of the others.
      auto* spacer = new QPushButton(page);
      spacer->setFlat(true);
      spacer->setEnabled(false);
      spacer->setFocusPolicy(Qt::NoFocus);
      row->addWidget(spacer);
    }
    row->addStretch(1);
    pages->addWidget(page);
  }
  pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Inserted at position 1 of the window's layout, which the cast takes to be a vertical box
  // layout.
  static_cast<QVBoxLayout*>(w.layout())->insertWidget(1, pages);
  // The tab bar is found by its base name, connected, and only then renamed. Any later lookup must
  // use ?CURRENTTAB.
  auto* tabs = w.findChild<QTabBar*>("?CurrentTab");
  QObject::connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
  tabs->setObjectName("?CURRENTTAB");
  return pages;
}

// A missing button is left alone.
void rename(QWidget& w, const char* from, const char* to) {
  if (auto* b = w.findChild<QPushButton*>(from))
    b->setObjectName(to);
}

// Reads the list again from the top of the tab's order, after a pick changed its range.
template <class R>
std::string descriptionOf(FileManagerT<R>& file, int key, const std::function<void(R&)>& fill,
                          const char* field) {
  // The field name is turned into its index in R's description, and fill sets the key fields of
  // the record looked up through key.
  return lookedUp<R>(file, key, fill, R::desc().fieldIndex(field));
}

// ---- TRANSACTIONS ----

class TransactionsBrowse : public BrowseWindow {
public:
  explicit TransactionsBrowse(Session& session)
      : BrowseWindow(session,
                     {"Transactions", "Transactions#", "QuickWindow", "PTL08", "Transactions"},
                     session.access<FLT01>(), columns(session), orders(session)) {
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.tips = {
        "Select the highlighted record", "", "", "", "Close this window", "Help on this topic"};
    setButtons(buttons);
    // Insert and change both run through runForm, which reads the request to tell them apart.
    setUpdateForm([this](Session& s) { return runForm(s); }, "ADDITTRANS");
  }

protected:
  bool init() override {
    // The four lookup files are opened before the base init. If any fails, the window does not
    // open.
    if (!openFiles({&session().access<FLT90>(), &session().access<FLM01>(),
                    &session().access<FLA10>(), &session().access<FLA01>()}) ||
        !BrowseWindow::init())
      return false;
    list()->setObjectName("?BROWSE:1");
    rename(*this, "?Select", "?SELECT:2");
    rename(*this, "?Insert", "?INSERT");
    rename(*this, "?Change", "?EDIT");
    rename(*this, "?Delete", "?DELETE");
    rename(*this, "?Close", "?CLOSE");
    rename(*this, "?Help", "?HELP");
    m_deleteQuestion =
        translatedText("Are you sure you want to delete this record?", "DeleteQuestion");
    m_deleteCaption = translatedText("Confirm delete", "DeleteCaption");
    QStyle* st = style();
    for (auto [name, icon] : {std::pair{"?SELECT:2", QStyle::SP_FileDialogContentsView},
                              std::pair{"?INSERT", QStyle::SP_FileIcon},
                              std::pair{"?EDIT", QStyle::SP_FileDialogDetailedView},
                              std::pair{"?DELETE", QStyle::SP_TrashIcon},
                              std::pair{"?CLOSE", QStyle::SP_DialogCancelButton}})
      if (auto* b = findChild<QPushButton*>(name))
        b->setIcon(st->standardIcon(icon));
    // Four entries for the four orders: All has no button, then Month, Type and Account, each
    // running its picker.
    addTabPages(*this,
                {{},
                 {"Select a Month", "?SELECTFLM01", "Select any single month to view",
                  [this] { pick("SELECTMONTHS"); }},
                 {"Select a Transaction Type", "?SELECTFLT90",
                  "Select a single transaction type to view", [this] { pick("SELECTTRANTYPE"); }},
                 {"Select an Account", "?SELECTFLA10", "Select any single account to view",
                  [this] { pick("ACCOUNTS"); }}});
    // Groups Count and Mass (6, 7), then the account code and its looked-up description (8, 9).
    addColumnGroups({{6, 7, "Actual Totals"}, {8, 9, "Account"}});
    auto* fields = addColumnFields();
    // The total fields sit under Debit (column 4) and Credit (column 5).
    m_debits = fields->add("?LOC:DEBITS", 4);
    m_credits = fields->add("?LOC:CREDIT", 5);
    fitColumn(this, list(), 1, longestDate());
    // Edit and Delete follow the highlighted row.
    followHighlight([this] { enableButtons(); });
    showTotals();
    enableButtons();
    return true;
  }

  // Each re-read of the list refreshes the totals and the button states.
  void listReset() override {
    showTotals();
    enableButtons();
  }

  // Delete runs the additional transactions' own delete, after its own test.
  void deleteRecord() override { removeAdditional(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The Delete key presses Delete whatever the out count: the handler's own test decides.
    if (watched == list() && event->type() == QEvent::KeyPress && !editing() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      deleteRecord();
      return true;
    }
    return BrowseWindow::eventFilter(watched, event);
  }

private:
  void enableButtons() {
    const FLT01* d = highlighted<FLT01>();
    // Both buttons use the edit test: an additional debit or credit with no animals out, on a
    // window allowed to write.
    const bool may = d && additionalDocumentEditable(*d) && writes();
    for (const char* name : {"?EDIT", "?DELETE"})
      if (auto* b = findChild<QPushButton*>(name))
        b->setEnabled(may);
  }

  // Sums of the listed documents, to the cent, as the documents keep their amounts.
  void showTotals() {
    // Before init adds the fields there is nothing to show.
    if (!m_debits)
      return;
    Number debit, credit;
    const FileDesc& d = FLT01::desc();
    forEachInView(
        [&](const void* r) {
          const auto* doc = static_cast<const FLT01*>(r);
          debit += doc->TrDebit.value();
          credit += doc->TrCredit.value();
        },
        {d.fieldIndex("TrDebit"), d.fieldIndex("TrCredit")});
    auto text = [](const Number& n) {
      // The sum is passed as an integer scaled to two decimals, together with 2 as its decimal
      // count, and printed through the @N15.2B picture.
      return q(trimmed(formatNumber("@N15.2B", static_cast<std::int64_t>(n.scaledTo(2)), 2)));
    };
    m_debits->setText(text(debit.rounded(2)));
    m_credits->setText(text(credit.rounded(2)));
  }

  BYTE runForm(Session& s) {
    // The request is consumed here. The form learns add or change through setAddOrChange instead.
    const BYTE request = s.GLOBALREQUEST;
    s.GLOBALREQUEST = NoRequest;
    const FLT01* d = highlighted<FLT01>();
    if (request == ChangeRecord) {
      // Change is refused unless the highlighted document passes the edit test.
      if (!d || !additionalDocumentEditable(*d))
        return RequestCancelled;
      // The number is copied out of the highlighted record before the form runs.
      const ULONG number = d->DocumentNumber;
      setAddOrChange(PostingMode::Change);
      ADDITTRANS(s, 0, 0, number);
    } else {
      setAddOrChange(PostingMode::Add);
      ADDITTRANS(s);
    }
    // Whatever response ADDITTRANS left becomes the form's result.
    return s.GLOBALRESPONSE;
  }

  void removeAdditional() {
    const FLT01* d = highlighted<FLT01>();
    // Deleting needs a highlighted document, writes allowed and the delete test passed, and then
    // permission to start the procedure and the user's confirmation, in that order. Any failure
    // ends quietly.
    if (!d || !writes() || !additionalDocumentDeletable(*d))
      return;
    if (!mayStartProcedure("DELANIMADDITTRANS", session()))
      return;
    const ULONG number = d->DocumentNumber;
    if (!confirm(session(), m_deleteQuestion, m_deleteCaption))
      return;
    DELANIMADDITTRANS(session(), number);
  }

  void pick(const char* picker) {
    callPicker(session(), picker);
    // Reads from the top again so the ranged tab uses the key the picker just left in its buffer.
    readFromTop();
    list()->setFocus();
  }

  static ListColumn column(const char* header, const char* field, const char* picture, int width,
                           Qt::Alignment align = Qt::AlignLeft) {
    // A plain field column with no computed text.
    return {header, picture, FLT01::desc().fieldIndex(field), width, align, {}};
  }

  static std::vector<ListColumn> columns(Session& session) {
    auto& types = session.access<FLT90>();
    auto& accounts = session.access<FLA10>();
    // Field index -1 marks a computed column, and its text is the type's description looked up by
    // the row's code. The lambda holds a reference to the session's FLT90 file.
    ListColumn type{"Transaction Type", "@s25", -1, 100, Qt::AlignLeft, [&types](const void* r) {
                      BYTE code = static_cast<const FLT01*>(r)->TrCode;
                      return descriptionOf<FLT90>(
                          types, FLT90::TrCodeKey, [code](FLT90& t) { t.TrCode = code; },
                          "Description");
                    }};
    ListColumn account{"Description", "@s25", -1, 100, Qt::AlignLeft, [&accounts](const void* r) {
                         std::string code(static_cast<const FLT01*>(r)->AccCode.clip());
                         // A blank account code shows blank, with no lookup.
                         if (code.empty())
                           return std::string();
                         return descriptionOf<FLA10>(
                             accounts, FLA10::AccCodeKey, [&code](FLA10& a) { a.AccCode = code; },
                             "Description");
                       }};
    return {column("#", "DocumentNumber", "@n13", 40, Qt::AlignRight),
            column("Date", "TrDate", "@d17", 46, Qt::AlignRight),
            column("Description", "Description", "@s25", 100),
            type,
            column("Debit", "TrDebit", "@n15.2b", 56, Qt::AlignRight),
            column("Credit", "TrCredit", "@n15.2b", 56, Qt::AlignRight),
            column("Count", "NumberAnimals", "@n6b", 26, Qt::AlignRight),
            column("Mass", "TotalMass", "@n13b", 40, Qt::AlignRight),
            column("Code", "AccCode", "@s4", 24),
            account};
  }

  static std::vector<BrowseOrder> orders(Session& session) {
    auto order = [](const char* tab, int key, const char* locator) {
      return tabOrder(tab, key, LocatorKind::Step, FLT01::desc().fieldIndex(locator));
    };
    // Each ranged tab shows the documents of the row its picker left in the picker's buffer.
    BrowseOrder month =
        keyRange<FLT01>(order("&Month", FLT01::MonthDescKey, "LookUpdate"),
                        [&session](FLT01& r) { r.MonthDesc = session.buffer<FLM01>().MonthDesc; });
    BrowseOrder type =
        keyRange<FLT01>(order("Transaction T&ype", FLT01::TrCodeKey, "LookUpdate"),
                        [&session](FLT01& r) { r.TrCode = session.buffer<FLT90>().TrCode; });
    BrowseOrder account =
        keyRange<FLT01>(order("A&ccount", FLT01::AccCodeDateKey, "LookUpdate"),
                        [&session](FLT01& r) { r.AccCode = session.buffer<FLA10>().AccCode; });
    // All, Month, Type, Account: the same order as the pick pages built in init.
    return {order("&All", FLT01::DateKey, "TrDate"), month, type, account};
  }

  QLineEdit* m_debits = nullptr;
  // Delete's question and its box's title, in the user's language.
  std::string m_deleteQuestion, m_deleteCaption;
  QLineEdit* m_credits = nullptr;
};

// ---- ANIMTRANSACTIONS ----

using TaggedTypes = std::shared_ptr<std::set<int>>;

class AnimalTransactionsBrowse : public BrowseWindow {
public:
  // orders gets the shared set before it is moved into m_tagged. The TrType filter and the window
  // then hold the same set, so refilling it changes what the tab shows.
  AnimalTransactionsBrowse(Session& session, TaggedTypes tagged)
      : BrowseWindow(session, {"AnimTransactions", "Animal transactions", "Window", "PTL08", ""},
                     session.access<FLT10>(), columns(session), orders(session, tagged)),
        m_tagged(std::move(tagged)) {}

protected:
  bool init() override {
    if (!openFiles({&session().access<FLC10>(), &session().access<FLT90>(),
                    &session().access<FLA10>(), &session().access<FLV01>()}))
      return false;
    // The tags are read before the base init, so the first reading of the TrType tab already uses
    // them.
    readTaggedTypes();
    if (!BrowseWindow::init())
      return false;
    list()->setObjectName("?LIST");
    // The lines are only looked at here.
    for (const char* name : {"?Select", "?Insert", "?Change", "?Delete", "?Help"})
      if (auto* b = findChild<QPushButton*>(name))
        b->hide();
    rename(*this, "?Close", "?CLOSE");
    // Six pages for the six orders. Only Camp, TrType and Account get buttons, and only the TrType
    // pick re-reads the tags.
    addTabPages(*this,
                {{},
                 {},
                 {"Select a camp", "?BUTTON3", nullptr, [this] { pick("CAMPS", false); }},
                 {"Select TrType", "?BUTTON4", nullptr, [this] { pick("TRTYPES", true); }},
                 {"Select account", "?BUTTON5", nullptr, [this] { pick("ACCOUNTS", false); }},
                 {}});
    auto* fields = addColumnFields();
    // The total fields sit under Debit (column 3) and Credit (column 4).
    m_debitField = fields->add("?LOC:DEBIT", 3);
    m_creditField = fields->add("?LOC:CREDIT", 4);
    fitColumn(this, list(), 0, longestDate());
    showTotals();
    return true;
  }

  void listReset() override { showTotals(); }

private:
  void readTaggedTypes() {
    m_tagged->clear();
    // Walks every FLT90 record in code order with its own cursor.
    Cursor c(session().access<FLT90>().table(), FLT90::TrCodeKey);
    FLT90 t;
    while (c.next(&t))
      if (t.Checked == 1)
        m_tagged->insert(t.TrCode);
  }

  void showTotals() {
    if (!m_debitField)
      return;
    Number debit, credit;
    const FileDesc& d = FLT10::desc();
    forEachInView(
        [&](const void* r) {
          const auto* line = static_cast<const FLT10*>(r);
          debit += line->Debit.value();
          credit += line->Credit.value();
        },
        {d.fieldIndex("Debit"), d.fieldIndex("Credit"), d.fieldIndex("Removable"),
         d.fieldIndex("TrCode")});
    // The rounded sums are kept on the window as well as shown.
    m_debit = debit.rounded(2);
    m_credit = credit.rounded(2);
    auto text = [](const Number& n) {
      return q(trimmed(formatNumber("@N15.2B", static_cast<std::int64_t>(n.scaledTo(2)), 2)));
    };
    m_debitField->setText(text(m_debit));
    m_creditField->setText(text(m_credit));
  }

  void pick(const char* picker, bool tags) {
    callPicker(session(), picker);
    if (tags)
      readTaggedTypes(); // the TrType tab shows the types tagged now
    readFromTop();
    list()->setFocus();
  }

  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLT10::desc();
    auto column = [&d](const char* header, const char* field, const char* picture, int width,
                       Qt::Alignment align = Qt::AlignLeft) {
      return ListColumn{header, picture, d.fieldIndex(field), width, align, {}};
    };
    auto& types = session.access<FLT90>();
    auto& accounts = session.access<FLA10>();
    auto& treatments = session.access<FLV01>();
    ListColumn type{"Description", "@s25", -1, 90, Qt::AlignLeft, [&types](const void* r) {
                      BYTE code = static_cast<const FLT10*>(r)->TrCode;
                      return descriptionOf<FLT90>(
                          types, FLT90::TrCodeKey, [code](FLT90& t) { t.TrCode = code; },
                          "Description");
                    }};
    ListColumn account{"Description", "@s25", -1, 90, Qt::AlignLeft, [&accounts](const void* r) {
                         std::string code(static_cast<const FLT10*>(r)->AccountCode.clip());
                         if (code.empty())
                           return std::string();
                         return descriptionOf<FLA10>(
                             accounts, FLA10::AccCodeKey, [&code](FLA10& a) { a.AccCode = code; },
                             "Description");
                       }};
    ListColumn treatment{
        "Description", "@s25", -1, 90, Qt::AlignLeft, [&treatments](const void* r) {
          std::string code(static_cast<const FLT10*>(r)->VetTreatCode.clip());
          if (code.empty())
            return std::string();
          return descriptionOf<FLV01>(
              treatments, FLV01::TreatmentCodeKey, [&code](FLV01& v) { v.TreatmentCode = code; },
              "TreatDesc");
        }};
    // Columns 3 and 4 are Debit and Credit, where init places the total fields.
    return {column("Date", "Date", "@D17", 46, Qt::AlignRight),
            column("Animal Code", "AnimalCode", "@s12", 40),
            column("Cmp", "CampCode", "@s3", 16),
            column("Debit", "Debit", "@N15.2B", 50, Qt::AlignRight),
            column("Credit", "Credit", "@N15.2B", 50, Qt::AlignRight),
            column("Weight", "Weight", "@N7.2B", 30, Qt::AlignRight),
            column("Kg Feed", "KgFeed", "@N8.2B", 34, Qt::AlignRight),
            column("TCr", "TrCode", "@s3", 14),
            type,
            column("Account Code", "AccountCode", "@s6", 24),
            account,
            column("CCh", "CampChangedFrom", "@s3", 16),
            column("Vet", "VetTreatCode", "@s4", 18),
            treatment,
            column("SGrp", "SalesGroup", "@N6B", 24, Qt::AlignRight)};
  }

  static std::vector<BrowseOrder> orders(Session& session, const TaggedTypes& tagged) {
    const FileDesc& d = FLT10::desc();
    auto herd = [](const void* r) { return static_cast<const FLT10*>(r)->Removable == 0; };
    // Every order built here filters by herd, so by default only lines with Removable 0 are
    // listed.
    auto order = [&d, herd](const char* tab, int key, const char* locator) {
      return tabOrder(tab, key, LocatorKind::Step, d.fieldIndex(locator), herd);
    };
    BrowseOrder camp =
        keyRange<FLT10>(order("&Camp", FLT10::CampKey, "CampCode"),
                        [&session](FLT10& r) { r.CampCode = session.buffer<FLC10>().CampCode; });
    BrowseOrder types = order("TrT&ype", FLT10::DateAnimalTrcodeKey, "Date");
    // Replaces the herd filter with herd plus tag. A line of code 9 with Removable 0 shows only
    // while 9 is in the set. The copied pointer lets the filter see every refill.
    types.order.filter = [tagged](const void* r) {
      const auto* line = static_cast<const FLT10*>(r);
      return line->Removable == 0 && tagged->count(line->TrCode) > 0;
    };
    BrowseOrder account =
        keyRange<FLT10>(order("Accou&nt", FLT10::AccKey, "AccountCode"),
                        [&session](FLT10& r) { r.AccountCode = session.buffer<FLA10>().AccCode; });
    BrowseOrder out = order("&Out animals", FLT10::DateAnimalTrcodeKey, "Date");
    // Out animals shows only Removable 1, the rows every other tab hides.
    out.order.filter = [](const void* r) { return static_cast<const FLT10*>(r)->Removable == 1; };
    // Date, AnimCode, Camp, TrType, Account, Out: the same order as the six pages in init.
    return {order("&Date", FLT10::DateAnimalTrcodeKey, "Date"),
            order("&AnimCode", FLT10::AnimDateKey, "AnimalCode"),
            camp,
            types,
            account,
            out};
  }

  TaggedTypes m_tagged;
  QLineEdit* m_debitField = nullptr;
  QLineEdit* m_creditField = nullptr;
  Number m_debit;
  Number m_credit;
};

} // namespace

bool additionalDocumentEditable(const FLT01& document) {
  // Only the two additional codes qualify, and only while no animals are counted out.
  return (document.TrCode == kTrAdditionalDebit || document.TrCode == kTrAdditionalCredit) &&
         document.AnimOutCount == 0;
}

bool additionalDocumentDeletable(const FLT01& document) {
  // The same two codes, and only while the sales group is 0.
  return (document.TrCode == kTrAdditionalDebit || document.TrCode == kTrAdditionalCredit) &&
         document.SalesGroup == 0;
}

std::unique_ptr<BrowseWindow> makeTransactionsWindow(Session& session) {
  return std::make_unique<TransactionsBrowse>(session);
}

std::unique_ptr<BrowseWindow> makeAnimalTransactionsWindow(Session& session) {
  // Each window gets its own empty set, filled when it opens.
  return std::make_unique<AnimalTransactionsBrowse>(session, std::make_shared<std::set<int>>());
}

void TRANSACTIONS(Session& session) {
  makeTransactionsWindow(session)->run();
}

void ANIMTRANSACTIONS(Session& session) {
  makeAnimalTransactionsWindow(session)->run();
}

void registerTransactionBrowseProcedures(ProcedureRegistry& registry) {
  // Registers the two windows as procedures that can be called by these names.
  registry.add("TRANSACTIONS", TRANSACTIONS);
  registry.add("ANIMTRANSACTIONS", ANIMTRANSACTIONS);
}

} // namespace ptl
