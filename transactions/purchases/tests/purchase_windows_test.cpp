#include "transactions/purchases/purchase_windows.h"

#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/testing/event_waits.h"
#include "transactions/charges/additional.h"
#include "transactions/posting/tests/books_check.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QHeaderView>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>

using namespace ptl;

namespace {

// Whatever a scenario posts, the books must still agree.
class PurchaseWindowsTest : public test::BooksChecked<test::WindowTest<PurchaseBrowse>> {
protected:
  PurchaseWindowsTest() : BooksChecked("ptl-purchase-windows") {}

  void SetUp() override {
    BooksChecked::SetUp();
    addSaleSite("SITE1", "Vryburg sale");
    auto& b = session.access<FLB01>();
    b.record.clear();
    b.record.BuyersCode = "BY1";
    b.record.Name = "Jan Buyer";
    ASSERT_EQ(b.insert(), Level::Benign) << (port.shown.empty() ? "" : port.shown.back().text);
    auto& c = session.access<FLC10>();
    c.record.clear();
    c.record.CampCode = "C1";
    c.record.CampDesc = "North camp";
    ASSERT_EQ(c.insert(), Level::Benign);
    addAccount("P100", "Purchases");
  }

  // A stored group of `animals` animals prefixed "AB" from 7, posted as the form would.
  void postGroup(ULONG number, LONG animals, const char* price) {
    FLB10 g;
    g.clear();
    g.PurchaseGroup = number;
    g.PurchaseDate = dateFromYmd(2024, 5, 17);
    g.NumberAnimals = animals;
    g.BuyersCode = "BY1";
    g.SaleSiteCode = "SITE1";
    g.AccCode = "P100";
    g.GroupGender = "2";
    g.Camp = "C1";
    g.AutoPrefix = number == 1 ? "AB" : "XY";
    g.AutoStartNumber = 7;
    g.GroupMass = *Number::parse("600");
    g.PurchasePrice = *Number::parse(price);
    g.PriceSplit = "2";
    for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer,
                       &g.PrefixPer, &g.NumberPer})
      *flag = 1;
    ASSERT_TRUE(postPurchase(session, {g, true, {}}).posting);
  }
  // Every record of the file, each with all its fields as text.
  template <class R> std::vector<std::string> dump() {
    auto& f = session.access<R>();
    EXPECT_EQ(f.open(), Level::Benign);
    std::vector<std::string> out;
    Cursor c(f.table(), -1);
    R r;
    while (c.next(&r)) {
      std::string text;
      for (std::size_t i = 0; i < R::desc().fields.size(); ++i)
        text +=
            R::desc().fields[i].name + "=" + fieldText(R::desc(), &r, static_cast<int>(i)) + " ";
      out.push_back(text);
    }
    f.close();
    return out;
  }
  std::size_t count(const FileDesc& d) {
    FileManager& f = session.manager(d);
    EXPECT_EQ(f.open(), Level::Benign);
    std::size_t n = static_cast<std::size_t>(f.records());
    f.close();
    return n;
  }
  // Runs `act` in the form with that title once it shows, looking again until it does (however
  // long a busy machine takes to get there).
  static void whenTitled(QString title, std::function<void(UpdateForm&)> act,
                         QDeadlineTimer patience = QDeadlineTimer(test::kPatience)) {
    QTimer::singleShot(1, [=] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title && w->isVisible())
          if (auto* form = qobject_cast<UpdateForm*>(w)) {
            act(*form);
            return;
          }
      if (!patience.hasExpired())
        whenTitled(title, act, patience);
      else
        ADD_FAILURE() << title.toStdString() << " did not show";
    });
  }
  static void click(QWidget& w, const char* name) {
    auto* b = w.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(b) << name;
    b->click();
  }
};

} // namespace

TEST_F(PurchaseWindowsTest, TheBrowseGuardsGroupsWithAnimalsOutAndDeletesWholeGroups) {
  postGroup(1, 2, "2000");
  postGroup(2, 1, "900");
  {
    // One animal of group 2 has left the herd.
    auto& g = session.access<FLB10>();
    g.record.PurchaseGroup = 2;
    ASSERT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
    g.record.AnimOutCount = 1;
    ASSERT_EQ(g.update(), Level::Benign);
  }
  PurchaseBrowse& w = open(makePurchaseWindow(session));
  EXPECT_EQ(w.windowTitle(), "Purchases");
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(column(6), (std::vector<std::string>{"Jan Buyer", "Jan Buyer"}));
  EXPECT_EQ(column(7)[0], "Vryburg sale");
  picture(w, "purchase_browse.png");

  struct Row {
    int row;
    bool may;
  };
  for (Row r : {Row{1, false}, Row{0, true}}) {
    w.selectRow(r.row);
    EXPECT_EQ(w.findChild<QPushButton*>("?Change")->isEnabled(), r.may);
    EXPECT_EQ(w.findChild<QPushButton*>("?OwnDelete")->isEnabled(), r.may);
  }
  EXPECT_FALSE(w.findChild<QPushButton*>("?Insert")->isEnabled());
  EXPECT_FALSE(w.findChild<QPushButton*>("?Delete")->isEnabled());

  // The Delete key on the group with an animal out asks nothing and deletes nothing.
  w.selectRow(1);
  QTest::keyClick(static_cast<QWidget*>(w.list()), Qt::Key_Delete);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(count(FLB10::desc()), 2u);

  // A weighing on an animal of group 1 stops its delete, naming the animal.
  auto& t10 = session.access<FLT10>();
  t10.record.clear();
  t10.record.AnimalCode = "AB00008";
  t10.record.TrCode = kTrWeighing;
  ASSERT_EQ(t10.insert(), Level::Benign);
  w.selectRow(0);
  port.answerButton(ButtonYes);
  w.ownDelete();
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].text, "Are you sure you want to delete the record?|Purchase can only be "
                                "deleted if there is no other transactions on animals.");
  EXPECT_EQ(port.shown[0].caption, "Confirm delete");
  EXPECT_EQ(port.shown[1].text, "Transactions on animal AB00008 ! Can not delete.");
  EXPECT_EQ(port.shown[1].icon, Icon::Exclamation);
  EXPECT_EQ(count(FLA01::desc()), 3u);

  // Without it, Yes deletes the group, its animals, lines and document; No keeps them.
  ASSERT_EQ(t10.remove(), Level::Benign);
  port.answerButton(ButtonNo);
  w.ownDelete();
  EXPECT_EQ(count(FLB10::desc()), 2u);
  port.answerButton(ButtonYes);
  w.ownDelete();
  // The list follows the deleted group once it is told.
  test::letTimersDueWithin(0);
  EXPECT_EQ(column(0), (std::vector<std::string>{"2"}));
  EXPECT_EQ(count(FLA01::desc()), 1u);
  EXPECT_EQ(count(FLT10::desc()), 1u);
  EXPECT_EQ(count(FLT01::desc()), 1u);
}

// Another buyer or sale site chosen on its tab shows that one's groups, in a list sorted by a
// column too: the sort took the range of the first choice as its filter.
TEST_F(PurchaseWindowsTest, AnotherBuyerOrSiteShowsItsGroupsInAListSortedByAColumn) {
  postGroup(1, 1, "900");
  postGroup(2, 1, "800");
  auto& b = session.access<FLB01>();
  b.record.clear();
  b.record.BuyersCode = "BY2";
  b.record.Name = "Piet Buyer";
  ASSERT_EQ(b.insert(), Level::Benign);
  addSaleSite("SITE2", "Kimberley sale");
  auto& g = session.access<FLB10>();
  g.record.PurchaseGroup = 2;
  ASSERT_EQ(g.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  g.record.BuyersCode = "BY2";
  g.record.SaleSiteCode = "SITE2";
  ASSERT_EQ(g.update(), Level::Benign);

  std::string chosen;
  ScopedProcedure buyers(services.procedures(), "BUYERS", [&](Session& s) {
    s.buffer<FLB01>().BuyersCode = chosen;
    s.GLOBALRESPONSE = RequestCompleted;
  });
  ScopedProcedure sites(services.procedures(), "SALESITES", [&](Session& s) {
    s.buffer<FLS01>().SaleSiteCode = chosen;
    s.GLOBALRESPONSE = RequestCompleted;
  });
  const struct {
    const char* what;
    int tab;
    const char* button;
    const char* first;
    const char* second;
  } cases[] = {
      {"buyer", 1, "?Button6", "BY1", "BY2"},
      {"sale site", 2, "?Button7", "SITE1", "SITE2"},
  };
  PurchaseBrowse& w = open(makePurchaseWindow(session));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.findChild<QTabBar*>("?CurrentTab")->setCurrentIndex(c.tab);
    chosen = c.first;
    click(w, c.button);
    EXPECT_EQ(column(0), std::vector<std::string>{"1"});
    emit w.list()->horizontalHeader()->sectionClicked(4); // by purchase price
    EXPECT_EQ(column(0), std::vector<std::string>{"1"});
    chosen = c.second;
    click(w, c.button);
    EXPECT_EQ(column(0), std::vector<std::string>{"2"});
  }
}

TEST_F(PurchaseWindowsTest, InsertingAWholeGroupPostsItFromTheBrowse) {
  // An animal with the prefix already: the start number is proposed after it.
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "KB00040";
  ASSERT_EQ(a.insert(), Level::Benign);
  PurchaseBrowse& w = open(makePurchaseWindow(session));
  whenShown("EditPurchase", [&](UpdateForm& f) {
    EXPECT_EQ(f.windowTitle(), "New purchase") << "a new group is no purchase to edit";
    EXPECT_EQ(f.findChild<QLineEdit*>("?B10:PurchaseGroup")->text(), "1");
    for (const char* box : {"?B10:MassPer", "?B10:PricePer", "?B10:CampPer"}) {
      EXPECT_TRUE(f.findChild<QCheckBox*>(box)->isChecked()) << box;
      EXPECT_FALSE(f.findChild<QCheckBox*>((std::string(box) + ":2").c_str())->isChecked());
    }
    EXPECT_FALSE(f.findChild<QWidget*>("?B10:PriceSplit")->isEnabled());
    typeInto(f, "?B10:PurchaseDate", formatDate("@d17", dateFromYmd(2024, 5, 17)));
    typeInto(f, "?B10:AccCode", "P100");
    typeInto(f, "?B10:NumberAnimals", "3");
    typeInto(f, "?B10:GroupMass", "900");
    typeInto(f, "?B10:PurchasePrice", "1000");
    typeInto(f, "?B10:AutoPrefix", "KB");
    // Entering the start number proposes the one after the last animal with the prefix.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f.findChild<QLineEdit*>("?B10:AutoStartNumber"), &focusIn);
    EXPECT_EQ(f.findChild<QLineEdit*>("?B10:AutoStartNumber")->text(), "41");
    // OK refuses without a sex or a camp, keeping the form open.
    f.okButton()->click();
    EXPECT_TRUE(f.isVisible());
    click(f, "?B10:GroupGender:Radio1");
    typeInto(f, "?B10:Camp", "C1");
    QApplication::processEvents();
    picture(f, "edit_purchase.png");
    f.okButton()->click();
  });
  w.ownInsert();
  EXPECT_EQ(column(0), (std::vector<std::string>{"1"}));
  // The form does not close without a word: the user is told what was posted.
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().text,
            "Purchase group 1 posted for 3 animals. |Total cost : R1,000.00");
  EXPECT_EQ(port.shown.back().icon, Icon::Information);
  std::vector<FLA01> animals;
  ASSERT_TRUE(purchaseGroupAnimals(session, 1, animals));
  ASSERT_EQ(animals.size(), 3u);
  EXPECT_EQ(animals[0].AnimalCode.str(), "KB00041");
  EXPECT_EQ(animals[2].AnimalCode.str(), "KB00043");
  // 1 000.00 over three: the earliest takes the left-over cent.
  EXPECT_EQ(animals[0].PurchasePrice.toString(), "333.34");
  EXPECT_EQ(animals[2].PurchasePrice.toString(), "333.33");
  EXPECT_EQ(animals[0].CampCode.str(), "C1");
  EXPECT_EQ(addOrChange(), PostingMode::Add);
}

TEST_F(PurchaseWindowsTest, ADateOfAnotherOrderIsRefusedWithTheFormThePurchaseReads) {
  PurchaseBrowse& w = open(makePurchaseWindow(session));
  whenShown("EditPurchase", [&](UpdateForm& f) {
    // The month first, where the program's conventions put the day first.
    typeInto(f, "?B10:PurchaseDate", "11/13/2026");
    typeInto(f, "?B10:NumberAnimals", "3");
    port.shown.clear();
    f.okButton()->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_FALSE(port.shown.empty()) << "not refused silently";
    EXPECT_EQ(port.shown[0].text,
              "Purchase date: \"11/13/2026\" is not a date.|Type the date as " +
                  dateForm(Picture::parse("@d17")) + ", " + dateOrderWords(Picture::parse("@d17")) +
                  " (for example " +
                  QString::fromStdString(formatDate("@d17", ptl::clock().today()))
                      .trimmed()
                      .toStdString() +
                  ").");
    EXPECT_EQ(f.focusWidget(), f.findChild<QLineEdit*>("?B10:PurchaseDate"));
    f.cancelButton()->click();
  });
  w.ownInsert();
  EXPECT_EQ(count(FLB10::desc()), 0u);
}

TEST_F(PurchaseWindowsTest, PerAnimalMassesAreTakenInTheAnimalForm) {
  setAddOrChange(PostingMode::Add);
  session.GLOBALREQUEST = InsertRecord;
  auto form = makeEditPurchaseForm(session);
  int asked = 0;
  EditPurchaseForm* raw = form.get();
  QTimer::singleShot(0, [&] {
    typeInto(*raw, "?B10:PurchaseDate", formatDate("@d17", dateFromYmd(2024, 5, 17)));
    typeInto(*raw, "?B10:AccCode", "P100");
    typeInto(*raw, "?B10:NumberAnimals", "2");
    click(*raw, "?B10:MassPer:2");
    EXPECT_FALSE(raw->findChild<QWidget*>("?B10:GroupMass")->isEnabled());
    EXPECT_TRUE(raw->findChild<QWidget*>("?B10:PriceSplit")->isEnabled());
    click(*raw, "?B10:PriceSplit:Radio1"); // split by mass
    typeInto(*raw, "?B10:PurchasePrice", "8000");
    typeInto(*raw, "?B10:AddCosts", "800");
    typeInto(*raw, "?B10:AutoPrefix", "PA");
    typeInto(*raw, "?B10:AutoStartNumber", "1");
    click(*raw, "?B10:GroupGender:Radio2");
    typeInto(*raw, "?B10:Camp", "C1");
    // The group's price and additional costs go by the masses: a form shows the animal's shares
    // once every mass is known, blank before; never an even split (4,000.00 each) when 3,300.00
    // and 5,500.00 are posted. A mass is kept in whole kilograms: one typed with its grams is
    // refused as it is left, saying so, never kept rounded without a word.
    for (const char* mass : {"300.4", "499,5"})
      whenTitled(QString("Purchase form animal %1").arg(mass[0] == '3' ? 1 : 2),
                 [&, mass](UpdateForm& f) {
                   ++asked;
                   EXPECT_FALSE(f.findChild<QWidget*>("?A01:AnimalNumber")->isEnabled());
                   auto* price = f.findChild<QLineEdit*>("?A01:PurchasePrice");
                   auto* costs = f.findChild<QLineEdit*>("?A01:AnimalOtherCosts");
                   EXPECT_EQ(price->text(), "");
                   EXPECT_EQ(costs->text(), "");
                   QApplication::setActiveWindow(&f);
                   const bool last = asked == 2;
                   auto* entry = f.findChild<QLineEdit*>("?A01:PurchaseMass");
                   port.shown.clear();
                   typeInto(f, "?A01:PurchaseMass", mass);
                   QTest::keyClick(entry, Qt::Key_Tab);
                   ASSERT_EQ(port.shown.size(), 1u);
                   EXPECT_EQ(port.shown[0].text,
                             std::string("Mass: \"") + mass +
                                 "\" has more decimals than the field keeps.|The field takes "
                                 "whole numbers.");
                   EXPECT_EQ(entry->text().toStdString(), mass) << "kept for correcting";
                   typeInto(f, "?A01:PurchaseMass", last ? "500" : "300");
                   QTest::keyClick(entry, Qt::Key_Tab);
                   EXPECT_EQ(f.findChild<QLineEdit*>("?A01:PurchaseMass")->text(),
                             last ? "500" : "300");
                   EXPECT_EQ(price->text(), last ? "5,000.00" : "");
                   EXPECT_EQ(costs->text(), last ? "500.00" : "");
                   // The list of the group's animals: the masses as known, and every animal's
                   // shares once the last mass is.
                   auto* shares = f.findChild<QTableWidget*>("?GroupShares");
                   ASSERT_TRUE(shares);
                   ASSERT_EQ(shares->rowCount(), 2);
                   auto cell = [shares](int r, int c) {
                     return shares->item(r, c) ? shares->item(r, c)->text() : QString();
                   };
                   EXPECT_EQ(cell(0, 0), "300");
                   EXPECT_EQ(cell(1, 0), last ? "500" : "");
                   EXPECT_EQ(cell(0, 1), last ? "3,000.00" : "");
                   EXPECT_EQ(cell(0, 2), last ? "300.00" : "");
                   EXPECT_EQ(cell(1, 1), last ? "5,000.00" : "");
                   EXPECT_EQ(cell(1, 2), last ? "500.00" : "");
                   if (last)
                     picture(f, "purchase_form_animal.png");
                   f.okButton()->click();
                 });
    raw->okButton()->click();
  });
  ASSERT_EQ(form->run(), RequestCompleted);
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(form->posted());
  const PurchaseResult& r = *form->posted();
  ASSERT_EQ(r.animals.size(), 2u);
  EXPECT_EQ(r.animals[0].code, "PA00001");
  EXPECT_EQ(r.animals[0].price.toString(2), "3300.00");
  EXPECT_EQ(r.animals[1].price.toString(2), "5500.00");
  EXPECT_EQ(r.group.GroupMass.toString(), "800.00");
  EXPECT_EQ(count(FLB10::desc()), 1u);
}

// Editing a group whose additional costs are per animal: each animal's form shows the purchase's
// additional costs, not the additional debit booked on the animal since, and OK keeps that debit
// once.
TEST_F(PurchaseWindowsTest, EditingPerAnimalShowsThePurchasesAdditionalCostsAlone) {
  FLB10 g;
  g.clear();
  g.PurchaseGroup = 1;
  g.PurchaseDate = dateFromYmd(2024, 5, 17);
  g.NumberAnimals = 2;
  g.BuyersCode = "BY1";
  g.SaleSiteCode = "SITE1";
  g.AccCode = "P100";
  g.GroupGender = "2";
  g.Camp = "C1";
  g.AutoPrefix = "AB";
  g.AutoStartNumber = 7;
  g.GroupMass = *Number::parse("600");
  g.PurchasePrice = *Number::parse("2000");
  g.PriceSplit = "2";
  for (BYTE* flag :
       {&g.MassPer, &g.PricePer, &g.SexPer, &g.CampPer, &g.BreedPer, &g.PrefixPer, &g.NumberPer})
    *flag = 1;
  std::vector<PurchaseAnimalEntry> entries;
  for (const char* costs : {"50", "60"}) {
    PurchaseAnimalEntry e;
    e.prefix = "AB";
    e.number = entries.empty() ? 7 : 8;
    e.addCosts = *Number::parse(costs);
    entries.push_back(e);
  }
  ASSERT_TRUE(postPurchase(session, {g, true, entries}).posting);
  AdditionalInput debit;
  debit.splitOption = kSplitByNumber;
  debit.trCode = kTrAdditionalDebit;
  debit.date = dateFromYmd(2024, 6, 1);
  debit.description = "Dipping";
  debit.accountCode = "OC";
  debit.debit = *Number::parse("40");
  addAccount("OC", "Other costs");
  ASSERT_TRUE(postAdditional(session, debit, nullptr).posting);

  setAddOrChange(PostingMode::Change);
  session.GLOBALREQUEST = ChangeRecord;
  auto& groups = session.access<FLB10>();
  groups.record.clear();
  groups.record.PurchaseGroup = 1;
  ASSERT_EQ(groups.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  std::vector<std::string> shown;
  QTimer::singleShot(0, [&] {
    for (int i : {1, 2})
      whenTitled(QString("Purchase form animal %1").arg(i), [&, i](UpdateForm& f) {
        shown.push_back(f.findChild<QLineEdit*>("?A01:AnimalOtherCosts")->text().toStdString());
        if (i == 1)
          picture(f, "purchase_form_animal_edit.png");
        f.okButton()->click();
      });
    raw->okButton()->click();
  });
  ASSERT_EQ(form->run(), RequestCompleted);
  EXPECT_EQ(shown, (std::vector<std::string>{"50.00", "60.00"}));
  ASSERT_TRUE(form->posted());
  EXPECT_EQ(form->posted()->group.AddCosts.toString(), "110.00");
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "AB00007";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a.record.AnimalOtherCosts.toString(), "70.00");
}

// An edited group's forms show each animal's share of the group's price and of its additional
// costs as they are posted, by mass: 30,000.00 and 600.00 over 200, 250 and 300 kg are stored as
// prices of 8,160.00, 10,200.00 and 12,240.00, not an even 10,000.00 and 200.00.
TEST_F(PurchaseWindowsTest, EditingAGroupSplitByMassShowsEachAnimalsSharesAsPosted) {
  FLB10 g;
  g.clear();
  g.PurchaseGroup = 1;
  g.PurchaseDate = dateFromYmd(2024, 5, 17);
  g.NumberAnimals = 3;
  g.BuyersCode = "BY1";
  g.SaleSiteCode = "SITE1";
  g.AccCode = "P100";
  g.GroupGender = "2";
  g.Camp = "C1";
  g.AutoPrefix = "AB";
  g.AutoStartNumber = 1;
  g.PurchasePrice = *Number::parse("30000");
  g.AddCosts = *Number::parse("600");
  g.PriceSplit = "1";
  for (BYTE* flag :
       {&g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer, &g.BreedPer, &g.PrefixPer, &g.NumberPer})
    *flag = 1;
  std::vector<PurchaseAnimalEntry> entries;
  for (const char* mass : {"200", "250", "300"}) {
    PurchaseAnimalEntry e;
    e.prefix = "AB";
    e.number = static_cast<ULONG>(entries.size() + 1);
    e.mass = *Number::parse(mass);
    entries.push_back(e);
  }
  PurchaseResult posted = postPurchase(session, {g, true, entries});
  ASSERT_TRUE(posted.posting) << posted.posting.message;
  std::vector<std::string> stored;
  for (const PostedAnimal& a : posted.animals)
    stored.push_back(a.price.toString(2));
  EXPECT_EQ(stored, (std::vector<std::string>{"8160.00", "10200.00", "12240.00"}));

  setAddOrChange(PostingMode::Change);
  session.GLOBALREQUEST = ChangeRecord;
  auto& groups = session.access<FLB10>();
  groups.record.clear();
  groups.record.PurchaseGroup = 1;
  ASSERT_EQ(groups.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  std::vector<std::string> shown;
  QTimer::singleShot(0, [&] {
    for (int i : {1, 2, 3})
      whenTitled(QString("Purchase form animal %1").arg(i), [&, i](UpdateForm& f) {
        shown.push_back(f.findChild<QLineEdit*>("?A01:PurchasePrice")->text().toStdString() +
                        " + " +
                        f.findChild<QLineEdit*>("?A01:AnimalOtherCosts")->text().toStdString());
        if (i == 1)
          picture(f, "purchase_form_animal_by_mass.png");
        f.okButton()->click();
      });
    raw->okButton()->click();
  });
  ASSERT_EQ(form->run(), RequestCompleted);
  EXPECT_EQ(shown, (std::vector<std::string>{"8,000.00 + 160.00", "10,000.00 + 200.00",
                                             "12,000.00 + 240.00"}));
}

// Editing a group and pressing OK in every form without changing anything leaves its animals,
// lines, document and group as they were, whichever way its price was given and split. With a
// price per animal each form shows the animal's price as it was entered, without the share of the
// additional costs that the posting added to it.
TEST_F(PurchaseWindowsTest, EditingAGroupUnchangedLeavesItAsItWas) {
  struct Case {
    const char* name;
    const char* split; // "1" by mass, "2" by number of animals
    BYTE massPer, pricePer, addCostPer;
  };
  const std::vector<Case> cases = {
      {"group price and costs, by number", "2", 0, 1, 1},
      {"price and costs per animal", "2", 1, 0, 0},
      {"price per animal, group costs", "2", 0, 0, 1},
      {"group price, costs per animal", "2", 0, 1, 0},
      {"group price and costs, by mass", "1", 0, 1, 1},
      {"group price by mass, costs per animal", "1", 0, 1, 0},
  };
  const std::vector<const char*> masses = {"301", "402", "503"},
                                 prices = {"1000.10", "1200.20", "999.99"},
                                 addCosts = {"50.05", "60.00", "70.01"};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    FLB10 g;
    g.clear();
    g.PurchaseGroup = static_cast<ULONG>(c + 1);
    g.PurchaseDate = dateFromYmd(2024, 5, 17);
    g.NumberAnimals = 3;
    g.BuyersCode = "BY1";
    g.SaleSiteCode = "SITE1";
    g.AccCode = "P100";
    g.GroupGender = "2";
    g.Camp = "C1";
    g.AutoPrefix = "P" + std::to_string(c);
    g.AutoStartNumber = 1;
    g.GroupMass = *Number::parse("1206");
    g.PurchasePrice = *Number::parse("3333.33");
    g.AddCosts = *Number::parse("100");
    g.PriceSplit = cases[c].split;
    for (BYTE* flag : {&g.SexPer, &g.CampPer, &g.BreedPer, &g.PrefixPer, &g.NumberPer})
      *flag = 1;
    g.MassPer = cases[c].massPer;
    g.PricePer = cases[c].pricePer;
    g.AddCostPer = cases[c].addCostPer;
    std::vector<PurchaseAnimalEntry> entries;
    for (std::size_t i = 0; i < 3; ++i) {
      PurchaseAnimalEntry e;
      e.prefix = g.AutoPrefix.str();
      e.number = static_cast<ULONG>(i + 1);
      e.mass = *Number::parse(masses[i]);
      e.price = *Number::parse(prices[i]);
      e.addCosts = *Number::parse(addCosts[i]);
      entries.push_back(e);
    }
    PurchaseResult posted = postPurchase(session, {g, true, entries});
    ASSERT_TRUE(posted.posting) << cases[c].name << ": " << posted.posting.message;
  }
  // A debit booked on every animal since: the edit must neither lose it nor count it twice.
  AdditionalInput debit;
  debit.splitOption = kSplitByNumber;
  debit.trCode = kTrAdditionalDebit;
  debit.date = dateFromYmd(2024, 6, 1);
  debit.description = "Dipping";
  debit.accountCode = "OC";
  debit.debit = *Number::parse("36.18");
  addAccount("OC", "Other costs");
  ASSERT_TRUE(postAdditional(session, debit, nullptr).posting);

  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(cases[c].name);
    const std::vector<std::string> before[] = {dump<FLA01>(), dump<FLT10>(), dump<FLT01>(),
                                               dump<FLB10>()};
    setAddOrChange(PostingMode::Change);
    session.GLOBALREQUEST = ChangeRecord;
    auto& groups = session.access<FLB10>();
    ASSERT_EQ(groups.open(), Level::Benign);
    groups.record.clear();
    groups.record.PurchaseGroup = static_cast<ULONG>(c + 1);
    ASSERT_EQ(groups.fetch(FLB10::PurchaseGroupKey), Level::Benign);
    auto form = makeEditPurchaseForm(session);
    EditPurchaseForm* raw = form.get();
    std::vector<std::string> shownPrices;
    QTimer::singleShot(0, [&] {
      for (int i : {1, 2, 3})
        whenTitled(QString("Purchase form animal %1").arg(i), [&](UpdateForm& f) {
          QString price = f.findChild<QLineEdit*>("?A01:PurchasePrice")->text().remove(',');
          shownPrices.push_back(price.trimmed().toStdString());
          f.okButton()->click();
        });
      raw->okButton()->click();
    });
    ASSERT_EQ(form->run(), RequestCompleted);
    groups.close();
    if (cases[c].pricePer == 0) {
      EXPECT_EQ(shownPrices, (std::vector<std::string>(prices.begin(), prices.end())));
    }
    const std::vector<std::string> after[] = {dump<FLA01>(), dump<FLT10>(), dump<FLT01>(),
                                              dump<FLB10>()};
    for (std::size_t f = 0; f < std::size(before); ++f) {
      ASSERT_EQ(after[f].size(), before[f].size());
      for (std::size_t i = 0; i < before[f].size(); ++i)
        EXPECT_EQ(after[f][i], before[f][i]);
    }
  }
}

// Two computers edit purchase group 1: the second saves R320,000 while the first's form is open,
// then the first presses OK with R310,000. The form tells that another user changed the group and
// writes nothing; the second's price stands.
TEST_F(PurchaseWindowsTest, OKOverAGroupChangedSinceTheFormOpenedWritesNothing) {
  postGroup(1, 3, "300000");
  Session other(&port);
  other.dataDir = session.dataDir;
  other.errors = &errors;
  setAddOrChange(PostingMode::Change);
  session.GLOBALREQUEST = ChangeRecord;
  auto& groups = session.access<FLB10>();
  ASSERT_EQ(groups.open(), Level::Benign);
  groups.record.clear();
  groups.record.PurchaseGroup = 1;
  ASSERT_EQ(groups.fetch(FLB10::PurchaseGroupKey), Level::Benign);
  const FLB10 opened = groups.record;
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  QTimer::singleShot(0, [&] {
    PurchasePosting theirs{opened, false, {}, opened};
    theirs.group.PurchasePrice = *Number::parse("320000");
    ASSERT_TRUE(postPurchase(other, theirs).posting);
    auto* price = raw->findChild<QLineEdit*>("?B10:PurchasePrice");
    ASSERT_TRUE(price);
    price->setText("310000");
    port.shown.clear();
    raw->okButton()->click();
    raw->cancelButton()->click();
  });
  form->run();
  groups.close();
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown[0].text, "This record was changed by another window or user since it was "
                                "read, so your changes were not saved.|Open the form again and "
                                "make your changes again.");
  const std::vector<std::string> stored = dump<FLB10>();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find("PurchasePrice=320000.00 "), std::string::npos) << stored[0];
}

TEST_F(PurchaseWindowsTest, ThePickerListsGroupsInStoredOrder) {
  postGroup(2, 1, "100");
  postGroup(1, 1, "100");
  session.GLOBALREQUEST = SelectRecord;
  auto w = makeSelectPurchGroupWindow(session);
  BrowseWindow* raw = w.get();
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(raw->windowTitle(), "Purchase groups");
    EXPECT_EQ(raw->model()->text(0, 0).find("2") != std::string::npos, true);
    EXPECT_EQ(raw->model()->text(1, 0).find("1") != std::string::npos, true);
    EXPECT_EQ(raw->model()->text(0, 4), "Jan Buyer");
    picture(*raw, "select_purch_group.png");
    raw->selectRow(1);
    raw->selectCurrent();
  });
  ASSERT_EQ(w->run(), RequestCompleted);
  EXPECT_EQ(session.buffer<FLB10>().PurchaseGroup, 1u);
}

// OK of the group's form tells every value it refuses, naming the field, and keeps the form open
// on it with nothing posted: an amount below 0 (once posted), a mass of 0 and a price that does
// not fit its field (both once refused without a word).
TEST_F(PurchaseWindowsTest, TheGroupFormTellsEveryRefusedValueNamingItsField) {
  setAddOrChange(PostingMode::Add);
  session.GLOBALREQUEST = InsertRecord;
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  QTimer::singleShot(0, [&] {
    typeInto(*raw, "?B10:PurchaseDate", formatDate("@d17", dateFromYmd(2024, 5, 17)));
    typeInto(*raw, "?B10:AccCode", "P100");
    typeInto(*raw, "?B10:NumberAnimals", "2");
    click(*raw, "?B10:GroupGender:Radio1");
    typeInto(*raw, "?B10:Camp", "C1");
    typeInto(*raw, "?B10:AutoPrefix", "AB");
    typeInto(*raw, "?B10:AutoStartNumber", "1");
    struct Case {
      const char *mass, *price, *costs;
      const char* refused; // the entry the focus goes back to
      std::string message;
    };
    const Case cases[] = {
        {"-250", "3000", "0", "?B10:GroupMass", "Mass: -250 cannot be below 0."},
        {"0", "3000", "0", "?B10:GroupMass", "Mass: type a value above 0."},
        {"250", "-1000", "0", "?B10:PurchasePrice", "Price: -1000 cannot be below 0."},
        {"250", "99,999,999,999,999.99", "0", "?B10:PurchasePrice",
         "Price: \"99,999,999,999,999.99\" does not fit the field.|Type a number from "
         "-99,999,999,999.99 to 99,999,999,999.99."},
        {"250", "3000", "-5", "?B10:AddCosts", "Additional costs: -5 cannot be below 0."},
        // A decimal comma is never read ten-fold: refused with the point the field reads.
        {"250", "2,5", "0", "?B10:PurchasePrice",
         "Price: \"2,5\" is not a number.|The decimal point is \".\": type 2.5."},
        {"250", "12x5", "0", "?B10:PurchasePrice",
         "Price: \"12x5\" is not a number.|Type a number from -99,999,999,999.99 to "
         "99,999,999,999.99."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      // A value the field cannot hold is told as the entry is left, and not again by OK.
      port.shown.clear();
      typeInto(*raw, "?B10:GroupMass", c.mass);
      typeInto(*raw, "?B10:PurchasePrice", c.price);
      typeInto(*raw, "?B10:AddCosts", c.costs);
      raw->okButton()->click();
      EXPECT_TRUE(raw->isVisible());
      // (No ASSERT here: the form would be left open and the test wait for ever.)
      EXPECT_EQ(port.shown.size(), 1u) << "told once";
      if (!port.shown.empty()) {
        EXPECT_EQ(port.shown[0].text, c.message);
        EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
      }
      EXPECT_EQ(raw->focusWidget(), raw->findChild<QWidget*>(c.refused));
      EXPECT_EQ(count(FLA01::desc()), 0u);
      QApplication::processEvents();
    }
    typeInto(*raw, "?B10:GroupMass", "600");
    typeInto(*raw, "?B10:PurchasePrice", "3000");
    typeInto(*raw, "?B10:AddCosts", "0");
    // Every figure filled and the date left empty: told, with the focus on the date.
    port.shown.clear();
    auto* date = raw->findChild<QLineEdit*>("?B10:PurchaseDate");
    date->setFocus();
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    raw->okButton()->click();
    EXPECT_TRUE(raw->isVisible());
    EXPECT_EQ(port.shown.size(), 1u) << "told once";
    if (!port.shown.empty()) {
      EXPECT_EQ(port.shown[0].text, "Purchase date: type a date.");
    }
    EXPECT_EQ(raw->focusWidget(), raw->findChild<QWidget*>("?B10:PurchaseDate"));
    EXPECT_EQ(count(FLA01::desc()), 0u);
    typeInto(*raw, "?B10:PurchaseDate", formatDate("@d17", dateFromYmd(2024, 5, 17)));
    raw->okButton()->click();
  });
  ASSERT_EQ(form->run(), RequestCompleted);
  ASSERT_TRUE(form->posted());
  EXPECT_EQ(form->posted()->group.GroupMass.toString(), "600.00");
  EXPECT_EQ(count(FLA01::desc()), 2u);
}

// An animal's own mass, price and additional costs below 0 are refused in its form, naming the
// field and the animal; the form stays open until they are put right.
TEST_F(PurchaseWindowsTest, TheAnimalFormRefusesItsOwnAmountsBelowZero) {
  setAddOrChange(PostingMode::Add);
  session.GLOBALREQUEST = InsertRecord;
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  std::vector<std::string> told;
  QTimer::singleShot(0, [&] {
    typeInto(*raw, "?B10:PurchaseDate", formatDate("@d17", dateFromYmd(2024, 5, 17)));
    typeInto(*raw, "?B10:AccCode", "P100");
    typeInto(*raw, "?B10:NumberAnimals", "1");
    for (const char* box : {"?B10:MassPer:2", "?B10:PricePer:2", "?B10:AddCostPer:2"})
      click(*raw, box);
    click(*raw, "?B10:GroupGender:Radio1");
    typeInto(*raw, "?B10:Camp", "C1");
    typeInto(*raw, "?B10:AutoPrefix", "AB");
    typeInto(*raw, "?B10:AutoStartNumber", "1");
    whenTitled("Purchase form animal 1", [&](UpdateForm& f) {
      QApplication::setActiveWindow(&f);
      struct Case {
        const char *mass, *price, *costs;
        const char* refused;
      };
      const Case cases[] = {{"-300", "1000", "5", "?A01:PurchaseMass"},
                            {"300", "-1000", "5", "?A01:PurchasePrice"},
                            {"300", "1000", "-5", "?A01:AnimalOtherCosts"},
                            {"300", "0", "5", "?A01:PurchasePrice"}};
      for (const Case& c : cases) {
        typeInto(f, "?A01:PurchaseMass", c.mass);
        typeInto(f, "?A01:PurchasePrice", c.price);
        typeInto(f, "?A01:AnimalOtherCosts", c.costs);
        port.shown.clear();
        f.okButton()->click();
        EXPECT_TRUE(f.isVisible()) << c.refused;
        EXPECT_EQ(f.focusWidget(), f.findChild<QWidget*>(c.refused));
        for (const auto& shown : port.shown)
          told.push_back(shown.text);
        QApplication::processEvents();
      }
      typeInto(f, "?A01:PurchasePrice", "1000");
      f.okButton()->click();
    });
    raw->okButton()->click();
  });
  ASSERT_EQ(form->run(), RequestCompleted);
  EXPECT_EQ(told, (std::vector<std::string>{"Mass of animal AB00001: -300 cannot be below 0.",
                                            "Price of animal AB00001: -1000 cannot be below 0.",
                                            "Additional costs of animal AB00001: -5 cannot be "
                                            "below 0.",
                                            "Price: type a value above 0."}));
  ASSERT_TRUE(form->posted());
  EXPECT_EQ(form->posted()->debit, *Number::parse("1005"));
}

// A group of one animal weighing 150,000 kg, priced per animal, ended the program at OK: the
// animal's form worked out a mass its field cannot hold. Refused at OK instead, naming the field
// and what it takes, with the focus on the mass and all that was typed kept; corrected, the
// purchase goes on to the animal's form and is posted.
TEST_F(PurchaseWindowsTest, AGroupMassNoAnimalCanHoldIsRefusedNamingTheField) {
  setAddOrChange(PostingMode::Add);
  session.GLOBALREQUEST = InsertRecord;
  auto form = makeEditPurchaseForm(session);
  EditPurchaseForm* raw = form.get();
  bool animalFormShown = false;
  QTimer::singleShot(0, [&] {
    typeInto(*raw, "?B10:PurchaseDate", formatDate("@d17", dateFromYmd(2024, 5, 17)));
    typeInto(*raw, "?B10:AccCode", "P100");
    typeInto(*raw, "?B10:NumberAnimals", "1");
    click(*raw, "?B10:PricePer:2");
    click(*raw, "?B10:GroupGender:Radio1");
    typeInto(*raw, "?B10:Camp", "C1");
    typeInto(*raw, "?B10:AutoPrefix", "AB");
    typeInto(*raw, "?B10:AutoStartNumber", "1");
    typeInto(*raw, "?B10:GroupMass", "150000");
    port.shown.clear();
    raw->okButton()->click();
    EXPECT_TRUE(raw->isVisible());
    EXPECT_EQ(port.shown.size(), 1u) << "told once";
    if (!port.shown.empty()) {
      EXPECT_EQ(port.shown[0].text, "Mass: 150000 kg for 1 animal is more than an animal's mass "
                                    "holds: at most 99999.99 kg an animal.");
    }
    EXPECT_EQ(raw->focusWidget(), raw->findChild<QWidget*>("?B10:GroupMass"));
    EXPECT_EQ(raw->findChild<QLineEdit*>("?B10:AccCode")->text().trimmed(), "P100");
    EXPECT_EQ(count(FLA01::desc()), 0u);
    QApplication::processEvents();

    typeInto(*raw, "?B10:GroupMass", "450");
    whenTitled("Purchase form animal 1", [&](UpdateForm& f) {
      animalFormShown = true;
      typeInto(f, "?A01:PurchasePrice", "9000");
      f.okButton()->click();
    });
    raw->okButton()->click();
  });
  ASSERT_EQ(form->run(), RequestCompleted);
  EXPECT_TRUE(animalFormShown);
  ASSERT_TRUE(form->posted());
  EXPECT_EQ(form->posted()->group.GroupMass.toString(), "450.00");
  EXPECT_EQ(count(FLA01::desc()), 1u);
}
