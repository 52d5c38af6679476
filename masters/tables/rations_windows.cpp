/*
 * Two browses over the rations. The rations list edits FLF02 rows in place; its Composition button
 * loads the highlighted ration into the FLF02 buffer and runs RATIONCOMPOSITION. The composition
 * browse reads that buffer when it is built and edits the ration's FLF03 lines. It checks each
 * percentage against what the other lines leave free, costs a line when it is finished and shows
 * the totals under the % and Cost columns. RationCosting does the sums and writes; when the window
 * is killed after a successful init, the ration gets the sum of its line costs as its cost per
 * ton.
 */
#include "masters/tables/rations_windows.h"

#include "data/dictionary.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/procedure_calls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

// Indices into the list's columns, in the order columns() builds them; EditInPlace and the cell
// hints use the same order.
enum LineColumn { LCode, LDescription, LPercentage, LCost, LRation };

class RationCompositionBrowse : public CellEditBrowse {
public:
  // The ration's code and description are copied from the FLF02 buffer here, so that buffer must
  // hold the ration before the window is made; compose() rereads the row for this.
  RationCompositionBrowse(Session& session, Procedure pickFeed)
      : CellEditBrowse(session,
                       {"RationComposition", "Ration Composition for", "QuickWindow", "PTL05", ""},
                       session.access<FLF03>(), columns(session), orders(session)),
        m_description(session.buffer<FLF02>().Description.str()),
        m_costing(session, session.buffer<FLF02>().RationCode.str()),
        m_pickFeed(givenOrRegistered(std::move(pickFeed), "FEEDS")) {
    EditInPlace eip;
    eip.columns.assign(5, ColumnEdit{});
    eip.columns[LCode].upperCase = true;
    // The cost is computed, never typed: reaching it completes the line.
    eip.columns[LCost].editable = false;
    eip.columns[LRation].editable = false;
    // However the line is completed, its percentage stays within what the ration has free.
    eip.complete = [this](const void* row) {
      return rationPercentageAllowed(static_cast<const FLF03*>(row)->FeedPerc,
                                     m_costing.remainingFor(m_editPosition));
    };
    eip.incompleteMessage = kRangeMessage;
    setCells(std::move(eip), {"Enter the Feed code, ?{tab} to Select", "",
                              "Enter the % of the total ration this feed must make up", "", ""});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    setButtons(buttons);
    setStatusText("List of Feeds in Ration");
  }

protected:
  // m_running is set only after both files open and the base init succeeds, so kill() stores a
  // cost only for a window that ran.
  bool init() override {
    auto& feeds = session().access<FLF01>();
    auto& rations = session().access<FLF02>();
    if (!openFiles({&feeds, &rations}) || !CellEditBrowse::init())
      return false;
    m_running = true;
    setTitleValue(m_description);
    list()->setColumnHidden(LRation, true);
    // Lines are inserted, changed and deleted here; nothing is chosen and there is no help.
    for (const char* name : {"?Select", "?Help"})
      if (auto* b = findChild<QPushButton*>(name))
        b->setVisible(false);

    // The totals stand under the % and Cost columns.
    auto* totals = new QHBoxLayout;
    totals->setSpacing(0);
    auto* lead = new QWidget(this);
    totals->addWidget(lead);
    m_totalPercentage = new QLabel(this);
    m_totalPercentage->setObjectName("?LOC:TOTALPERC");
    m_totalCost = new QLabel(this);
    m_totalCost->setObjectName("?LOC:TOTALCOST");
    for (QLabel* l : {m_totalPercentage, m_totalCost}) {
      l->setFrameShape(QFrame::Panel);
      l->setFrameShadow(QFrame::Sunken);
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      totals->addWidget(l);
    }
    // The widgets are the lead spacer (0), the % label (1) and the cost label (2); the cost label
    // takes all spare width.
    totals->setStretch(2, 1);
    auto place = [this, lead] {
      QHeaderView* header = list()->horizontalHeader();
      // The spacer covers the frame and everything left of the % section, so the % label starts
      // under that column; for example, a frame of 1 and a section at 134 give a 135-wide spacer.
      lead->setFixedWidth(list()->frameWidth() + header->sectionViewportPosition(LPercentage));
      m_totalPercentage->setFixedWidth(header->sectionSize(LPercentage));
    };
    // Resizing any header section places the totals again.
    connect(list()->horizontalHeader(), &QHeaderView::sectionResized, this, place);
    place();
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
      box->insertLayout(box->indexOf(list()) + 1, totals);
    // Fills the totals and m_remaining now that the labels exist.
    listReset();
    return true;
  }

  // The store's result is not looked at; clearing m_running keeps a second kill from storing
  // again.
  void kill() override {
    if (m_running) {
      m_costing.storeCostOfLines();
      m_running = false;
    }
    CellEditBrowse::kill();
  }

  void listReset() override {
    RationCosting::Totals t = m_costing.totals();
    // Example: lines totalling 87.5 leave 12.5, so Insert stays enabled; at 100 nothing remains
    // and Insert is disabled.
    m_remaining = Number(100) - t.percentage;
    // The labels exist only after init, so a reset before then updates just m_remaining and the
    // Insert button.
    if (m_totalPercentage)
      m_totalPercentage->setText(QString::fromStdString(
          formatNumber("@n-8.1", static_cast<std::int64_t>(t.percentage.scaledTo(1)), 1)));
    if (m_totalCost)
      m_totalCost->setText(QString::fromStdString(
          formatNumber("@n-18.2", static_cast<std::int64_t>(t.cost.scaledTo(2)), 2)));
    if (QPushButton* insert = button(BrowseButton::Insert))
      insert->setEnabled(writes() && insertAllowed());
  }

  // The line being edited: its own share is free again while it is edited.
  void enteringCell(int, void*) override { m_editPosition = model()->position(editRow()); }

  // The Insert key on the list, outside editing, is swallowed when nothing remains, matching the
  // disabled Insert button.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list() && event->type() == QEvent::KeyPress && !editing() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert && !insertAllowed())
      return true;
    return CellEditBrowse::eventFilter(watched, event);
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    // The code cell is left only with a feed that exists: lookUpFeed puts the found or picked code
    // in the text, or blanks it and refuses the leave.
    if (column == LCode)
      return lookUpFeed(text);
    if (column != LPercentage)
      return true;
    // The typed text goes into the edit record first, so percentageInRange checks the new value
    // rather than the old one.
    storeText(column, text);
    if (!percentageInRange())
      return false;
    // Shift+Tab lands on the description, which cannot be edited and moves editing on to the %
    // again.
    return how != Leave::Backward;
  }

  bool finishingRow(void* row, bool byKey) override {
    if (!row)
      return true;
    auto& line = *static_cast<FLF03*>(row);
    // Every finished line is put in this ration and costed again from its feed's current cost.
    m_costing.costLine(line);
    // Only a line finished by key has its percentage checked again here.
    if (byKey)
      return percentageInRange();
    return true;
  }

private:
  static constexpr const char* kRangeMessage = "Minimum or Maximum Range exceeded";

  // Insert needs some of the 100 percent to be free; listReset refreshes m_remaining.
  bool insertAllowed() const { return m_remaining > Number(0); }

  bool percentageInRange() {
    const auto* line = static_cast<const FLF03*>(editRecord());
    // With no edit record there is nothing to check, so the check passes.
    if (!line)
      return true;
    if (rationPercentageAllowed(line->FeedPerc, m_costing.remainingFor(m_editPosition)))
      return true;
    // The message needs a user port; without one the check still fails, with nothing shown.
    if (session().userPort())
      session().userPort()->message(kRangeMessage, "Range Exceeded", Icon::None, ButtonOk,
                                    ButtonOk);
    return false;
  }

  // The feed of the code typed, or the one chosen from the feeds list when no feed has that
  // code; false (the code blank) when the list was closed without a choice.
  bool lookUpFeed(std::string& code) {
    auto& feeds = session().access<FLF01>();
    feeds.record.FeedCode = code;
    // The typed code is tried as an exact key first; only a miss opens the feeds list.
    bool found = feeds.tryFetch(FLF01::FeedCodeKey) == Level::Benign;
    if (!found) {
      // Cleared so the list opens with no leftover feed and a cancelled pick leaves a blank code.
      feeds.record.clear();
      found = pickRecord(session(), m_pickFeed);
      if (!found)
        feeds.record.clear();
    }
    code = feeds.record.FeedCode.str();
    // A new line gets the ration code as soon as its feed is known.
    if (auto* line = static_cast<FLF03*>(editRecord()))
      line->RationCode = m_costing.rationCode();
    return found;
  }

  static std::vector<ListColumn> columns(Session& session) {
    // The columns follow LineColumn; the description is joined from FLF01 through the line's feed
    // code.
    const FileDesc& d = FLF03::desc();
    // The joined feed: blank when the line's feed does not exist.
    ListColumn feed = descriptionColumn<FLF01>(
        session.access<FLF01>(), FLF01::FeedCodeKey, "Description", 110,
        [](const void* r) { return static_cast<const FLF03*>(r)->FeedCode.str(); },
        [](FLF01& f, const std::string& code) { f.FeedCode = code; });
    return {fieldColumn(d, "Code", "FeedCode", "@s4", 24), feed,
            fieldColumn(d, "%", "FeedPerc", "@n5.1", 30, Qt::AlignRight),
            fieldColumn(d, "Cost", "FeedCost", "@n15.2b", 46, Qt::AlignRight),
            // The line's ration: not shown, and written with the line.
            fieldColumn(d, "", "RationCode", "@s4", 0)};
  }

  static std::vector<BrowseOrder> orders(Session& session) {
    // The code is read once, when the window is built; the key range fills it into each bound, so
    // only this ration's lines are listed.
    std::string code = session.buffer<FLF02>().RationCode.str();
    return {keyRange<FLF03>(
        tabOrder("", FLF03::RationCodeKey, LocatorKind::Step, FLF03::desc().fieldIndex("FeedCode")),
        [code](FLF03& l) { l.RationCode = code; })};
  }

  std::string m_description;
  RationCosting m_costing;
  Procedure m_pickFeed;
  bool m_running = false; // the window opened: its cost per ton is stored when it ends
  // Until the first listReset, the whole ration counts as free.
  Number m_remaining = Number(100);
  // 0 stands for a line not yet written, so remainingFor then counts every stored line.
  std::int64_t m_editPosition = 0;
  QLabel* m_totalPercentage = nullptr;
  QLabel* m_totalCost = nullptr;
};

// Indices of the rations list's columns, in the order columns() builds them.
enum RationColumn { RCode, RDescription, RCost };

class OldRationsBrowse : public CellEditBrowse {
public:
  OldRationsBrowse(Session& session, Procedure pickFeed)
      : CellEditBrowse(session,
                       {"OldRations", "Feeding Rations", "QuickWindow", "PTL05", "Rations"},
                       session.access<FLF02>(), columns(), orders()),
        m_pickFeed(std::move(pickFeed)) {
    EditInPlace eip;
    eip.columns.assign(3, ColumnEdit{});
    eip.columns[RCode].upperCase = true;
    setCells(std::move(eip), {});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.tips = {
        "Select the highlighted record", "Add another ration", "Select the highlighted ration",
        "Select the highlighted ration", "Close this window",  "Help on this topic"};
    setButtons(buttons);
    setStatusText("List of Rations");
  }

protected:
  bool init() override {
    if (!CellEditBrowse::init())
      return false;
    // Runs compose() on the highlighted row.
    addButton("&Composition", "?Composition", [this] { compose(); });
    return true;
  }

  bool leavingCell(int column, Leave& how, std::string&) override {
    // Leaving the description saves the row; the cost is reached only by a click.
    if (column == RDescription)
      how = Leave::Complete;
    return true;
  }

private:
  void compose() {
    int row = currentRow();
    // Nothing is composed while a row is being edited or when no row is highlighted.
    if (editing() || row < 0)
      return;
    // Rereading the row puts its ration in the FLF02 buffer, which the composition window reads
    // when it is built; a failed read starts nothing.
    if (model()->file().reget(model()->position(row)) != Level::Benign)
      return;
    // The composition runs with no request pending.
    session().GLOBALREQUEST = NoRequest;
    startProcedure("RATIONCOMPOSITION", session(),
                   [this] { makeRationCompositionWindow(session(), m_pickFeed)->run(); });
  }

  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLF02::desc();
    return {fieldColumn(d, "Code", "RationCode", "@s4", 24),
            fieldColumn(d, "Description", "Description", "@s25", 106),
            fieldColumn(d, "Cost", "RationCostPerTon", "@n15.2b", 46, Qt::AlignRight)};
  }
  static std::vector<BrowseOrder> orders() {
    return {tabOrder("", FLF02::RationCodeKey, LocatorKind::Incremental,
                     FLF02::desc().fieldIndex("RationCode"))};
  }

  Procedure m_pickFeed;
};

} // namespace

std::unique_ptr<BrowseWindow> makeOldRationsWindow(Session& session, Procedure pickFeed) {
  return std::make_unique<OldRationsBrowse>(session, std::move(pickFeed));
}

std::unique_ptr<BrowseWindow> makeRationCompositionWindow(Session& session, Procedure pickFeed) {
  return std::make_unique<RationCompositionBrowse>(session, std::move(pickFeed));
}

void OLDRATIONS(Session& session) {
  // The default pickFeed means the registered FEEDS procedure is used to pick feeds.
  makeOldRationsWindow(session)->run();
}

void RATIONCOMPOSITION(Session& session) {
  makeRationCompositionWindow(session)->run();
}

void registerRationProcedures(ProcedureRegistry& registry) {
  registry.add("OLDRATIONS", OLDRATIONS);
  registry.add("RATIONCOMPOSITION", RATIONCOMPOSITION);
}

} // namespace ptl
