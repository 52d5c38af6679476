#include "transactions/setup/ration_setup_windows.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/figure_label.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/ordered_list.h"
#include "platform/windows/procedure_calls.h"
#include "platform/windows/shown_text.h"
#include "platform/windows/update_form.h"
#include "transactions/setup/ration_setup.h"
#include "transactions/setup/treatment_mixes_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

Procedure feedPicker(Procedure pick) {
  if (pick)
    return pick;
  return [](Session& s) { callProcedure("FEEDS", s, s.errors); };
}

// Fetches a record by key into its buffer; the buffer is cleared when there is none.
template <class R> bool fetchInto(Session& session, int key, const std::function<void(R&)>& fill) {
  auto& f = session.access<R>();
  f.record.clear();
  fill(f.record);
  if (f.useFile() == Level::Benign && f.tryFetch(key) == Level::Benign)
    return true;
  f.record.clear();
  return false;
}

// ---- the line form ----

class RationCompForm : public UpdateForm {
public:
  RationCompForm(Session& session, Procedure pickFeed)
      : UpdateForm(session, {"RationCompForm", "Insert feed", "Window", "PTL08", ""},
                   session.access<FLF03>()),
        m_pick(feedPicker(std::move(pickFeed))) {
    const FileDesc& d = FLF03::desc();
    auto& rations = session.access<FLF02>();
    auto& feeds = session.access<FLF01>();
    auto& units = session.access<FLU01>();
    auto f = [&d](const char* name) { return d.fieldIndex(name); };

    addRow("Ration :", bindDisplay("?F03:RationCode", file(), f("RationCode")),
           bindDisplay("?F02:Description", rations, FLF02::desc().fieldIndex("Description")));
    m_feed = bindEntry("?F03:FeedCode", f("FeedCode"));
    addRow("Feed :", m_feed,
           bindDisplay("?F01:Description", feeds, FLF01::desc().fieldIndex("Description")));

    QFormLayout* byPercentage = addGroup("");
    byPercentage->parentWidget()->setObjectName("?ByPercentage");
    m_percentageType = new QCheckBox("% composition in a ton of ration", this);
    m_percentageType->setObjectName("?F02:CompType");
    m_percentageType->setEnabled(false);
    byPercentage->addRow(m_percentageType);
    m_percentage = bindEntry("?F03:FeedPerc", f("FeedPerc"));
    m_maximum = new QLabel(this);
    m_maximum->setObjectName("?LOC:MaxPerc");
    m_kilograms = new QLabel(this);
    m_kilograms->setObjectName("?LOC:KgInTon");
    auto* limits = new QWidget(this);
    auto* row = new QHBoxLayout(limits);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label("Max =", "?LOC:MaxPerc:Prompt", limits));
    row->addWidget(m_maximum);
    row->addWidget(label("%", "?LOC:MaxPerc:Unit", limits));
    row->addSpacing(12);
    row->addWidget(m_kilograms);
    row->addWidget(label("kg", "?LOC:KgInTon:Unit", limits));
    addRow("% in ration :", m_percentage, limits, byPercentage);
    addRow("Cost in ration :", bindDisplay("?F03:FeedCost", file(), f("FeedCost")), nullptr,
           byPercentage);

    QFormLayout* byAmount = addGroup("");
    byAmount->parentWidget()->setObjectName("?ByOwnAmount");
    m_amountType = new QCheckBox("Own amount composition", this);
    m_amountType->setObjectName("?F02:CompType:2");
    m_amountType->setEnabled(false);
    byAmount->addRow(m_amountType);
    // Wide enough for every amount the field holds: a percentage line's amount is worked out, and
    // a ton of a feed sold by the kilogram is 1,000 of its unit.
    m_amount = bindEntry("?F03:FeedAmount", f("FeedAmount"), "@N12.4B");
    auto* unit = new QWidget(this);
    auto* unitRow = new QHBoxLayout(unit);
    unitRow->setContentsMargins(0, 0, 0, 0);
    unitRow->addWidget(label("x", "?F03:FeedAmount:Times", unit));
    unitRow->addWidget(bindDisplay("?F01:UnitCode", feeds, FLF01::desc().fieldIndex("UnitCode")));
    unitRow->addWidget(
        bindDisplay("?U01:Description", units, FLU01::desc().fieldIndex("Description")));
    addRow("Amount :", m_amount, unit, byAmount);
    addRow("Cost of unit :",
           bindDisplay("?F01:CostPerUnit", feeds, FLF01::desc().fieldIndex("CostPerUnit")), nullptr,
           byAmount);
    addRow("Cost of amount :", bindDisplay("?F03:FeedCost:2", file(), f("FeedCost")), nullptr,
           byAmount);

    // The ration, the feed and the feed's unit follow the line.
    addLookup(rations, FLF02::RationCodeKey, f("RationCode"), [this, &rations] {
      rations.record.clear();
      rations.record.RationCode = line().RationCode;
    });
    addLookup(feeds, FLF01::FeedCodeKey, -1, [this, &feeds] {
      feeds.record.clear();
      feeds.record.FeedCode = line().FeedCode;
    });
    addLookup(units, FLU01::UnitCodeKey, -1, [&units, &feeds] {
      std::string unitCode = feeds.record.UnitCode.str();
      units.record.clear();
      units.record.UnitCode = unitCode;
    });
    cancelButton()->setText("Close");
    cancelButton()->setObjectName("?Close");
  }

protected:
  bool formReady() override {
    const FLF02& ration = session().buffer<FLF02>();
    m_compType = ration.CompType;
    m_totalPercentage = ration.RationTotalPercentage.value();
    m_percentageAtOpen = line().FeedPerc.value();
    const bool hadFeed = !line().FeedCode.blank();
    setWindowTitle(QString::fromStdString(rationLineCaption(line().FeedCode.view())));
    m_feed->setEnabled(!hadFeed);
    m_percentageType->setChecked(m_compType == kCompByPercentage);
    m_amountType->setChecked(m_compType == kCompByOwnAmount);
    m_percentage->setEnabled(m_compType != kCompByOwnAmount);
    m_amount->setEnabled(m_compType != kCompByPercentage);

    const int perc = FLF03::desc().fieldIndex("FeedPerc") + 1;
    const int amount = FLF03::desc().fieldIndex("FeedAmount") + 1;
    const int code = FLF03::desc().fieldIndex("FeedCode") + 1;
    checkFieldsFirst([this, perc, amount, code](FileManager&, int field, bool) {
      return okCheck(field, perc, amount, code);
    });
    showDerived();
    if (!hadFeed)
      QMetaObject::invokeMethod(
          this, [this] { lookUpFeed(); }, Qt::QueuedConnection);
    return true;
  }
  void primed() override { line().RationCode = session().buffer<FLF02>().RationCode; }

  void fieldAccepted(int field) override {
    if (field == FLF03::desc().fieldIndex("FeedCode") && !feedOnFile())
      lookUpFeed();
    priceLine();
  }

private:
  FLF03& line() { return session().buffer<FLF03>(); }

  static QLabel* label(const char* text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
  }

  Number maximum() const { return rationLineMaximum(m_totalPercentage, m_percentageAtOpen); }

  // The feed of `code` into its buffer, which is cleared when there is none.
  bool fetchFeed(const std::string& code) {
    return fetchInto<FLF01>(session(), FLF01::FeedCodeKey, [&](FLF01& f) { f.FeedCode = code; });
  }

  bool feedOnFile() {
    std::string code = line().FeedCode.str();
    return !code.empty() && fetchFeed(code);
  }

  // A code that is not a feed is chosen from the feeds list; after a cancelled choice the cursor
  // goes back to the feed.
  void lookUpFeed() {
    if (!feedOnFile()) {
      auto& feeds = session().access<FLF01>();
      feeds.record.clear();
      if (pickRecord(session(), m_pick)) {
        line().FeedCode = feeds.record.FeedCode;
        m_feed->setModified(false);
      } else {
        m_feed->setFocus();
      }
    }
    priceLine();
    reset();
  }

  void priceLine() {
    std::string code = line().FeedCode.str();
    if (!code.empty())
      fetchFeed(code);
    priceRationLine(line(), session().buffer<FLF01>(), m_compType);
    showDerived();
  }

  void showDerived() {
    m_maximum->setText(QString::fromStdString(numberText("@n5.1", maximum(), 1)));
    m_kilograms->setText(QString::fromStdString(
        line().FeedPerc.isZero() ? std::string()
                                 : numberText("@n7.1", kilogramsInTon(line().FeedPerc), 1)));
  }

  // OK's checks, field by field as the form takes them; the last one finishes the line.
  Level okCheck(int field, int perc, int amount, int code) {
    if (field == code && !feedOnFile()) {
      m_feed->setEnabled(true);
      return Level::User;
    }
    if (field == perc && m_compType != kCompByOwnAmount) {
      // Below 0 a line would take feed and cost out of the ration.
      if (line().FeedPerc.value() <= Number(0)) {
        refuseZero(session(), m_percentage);
        return Level::User;
      }
      if (line().FeedPerc.value() > maximum()) {
        tell(session(), percentageOverMaximumText());
        return Level::User;
      }
    }
    if (field != amount)
      return Level::Benign;
    if (m_compType == kCompByOwnAmount && line().FeedAmount.value() <= Number(0)) {
      refuseZero(session(), m_amount);
      return Level::User;
    }
    // The percentage's cost and amount as they stand now, then the mass and the nutrients.
    priceLine();
    bool hasFeed = fetchFeed(line().FeedCode.str());
    FLF01 feed = session().buffer<FLF01>();
    std::string unitCode = feed.UnitCode.str();
    bool hasUnit = hasFeed && fetchInto<FLU01>(session(), FLU01::UnitCodeKey,
                                               [&](FLU01& u) { u.UnitCode = unitCode; });
    FLU01 unit = session().buffer<FLU01>();
    RationLineRefusal why = checkRationLine(line(), m_compType, maximum(),
                                            hasFeed ? &feed : nullptr, hasUnit ? &unit : nullptr);
    if (why == RationLineRefusal::NoConversion) {
      tell(session(), "The feed has no cost per unit or its unit no units per ton.");
      return Level::User;
    }
    if (why != RationLineRefusal::None)
      return Level::User;
    finishRationLine(line(), feed, unit);
    return Level::Benign;
  }

  Procedure m_pick;
  QLineEdit* m_feed = nullptr;
  QLineEdit* m_percentage = nullptr;
  QLineEdit* m_amount = nullptr;
  QLabel* m_maximum = nullptr;
  QLabel* m_kilograms = nullptr;
  QCheckBox* m_percentageType = nullptr;
  QCheckBox* m_amountType = nullptr;
  BYTE m_compType = kCompByPercentage;
  Number m_totalPercentage;
  Number m_percentageAtOpen;
};

// ---- the rations window ----

// The composition type's tick or cross beside its number.
QIcon compTypeMark(bool tick) {
  QPixmap p(12, 12);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(tick ? QColor(0, 128, 0) : QColor(192, 0, 0), 2));
  if (tick) {
    g.drawLine(2, 6, 5, 9);
    g.drawLine(5, 9, 10, 2);
  } else {
    g.drawLine(2, 2, 10, 10);
    g.drawLine(10, 2, 2, 10);
  }
  return QIcon(p);
}

enum RationColumn { RCode, RDescription, ROwn, RCost };
enum LineColumn { LCode, LDescription, LPercentage, LCost };

class RationSetupBrowse : public CellEditBrowse {
public:
  RationSetupBrowse(Session& session, Procedure pickFeed)
      : CellEditBrowse(session, {"Rations", "Ration composition", "Window", "PTL08", ""},
                       session.access<FLF02>(), columns(), orders()),
        m_pickFeed(std::move(pickFeed)) {
    EditInPlace eip;
    eip.columns.assign(4, ColumnEdit{});
    eip.columns[RCode].upperCase = true;
    eip.columns[RCost].editable = false;
    eip.columns[RCode].required = eip.columns[RDescription].required = true;
    eip.complete = [](const void* row) {
      return rationRowComplete(*static_cast<const FLF02*>(row));
    };
    eip.incompleteMessage = rationIncompleteText();
    setCells(std::move(eip), {});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "Hel&p";
    setButtons(buttons);
  }

  QTableView* lines() const { return m_lines; }
  const RationTotals& totals() const { return m_totals; }

  // The line buttons' actions (public for tests). A line is always the highlighted ration's: the
  // form takes the ration (its code, composition type and total) from the buffer.
  void lineForm(BYTE request) {
    const int ration = highlightedRation();
    if (ration < 0 || session().access<FLF02>().reget(model()->position(ration)) != Level::Benign)
      return;
    auto& lineFile = session().access<FLF03>();
    int row = m_lines->currentIndex().isValid() ? m_lines->currentIndex().row() : -1;
    if (request != InsertRecord &&
        (row < 0 || lineFile.reget(m_linesModel->position(row)) != Level::Benign))
      return;
    session().GLOBALREQUEST = request;
    startProcedure("RATIONCOMPFORM", session(),
                   [this] { makeRationCompForm(session(), m_pickFeed)->run(); });
    session().GLOBALREQUEST = NoRequest;
  }

protected:
  bool init() override {
    if (!openFiles({&session().access<FLF03>()}))
      return false;
    openLookUps({&session().access<FLF01>(), &session().access<FLU01>()});
    if (!CellEditBrowse::init())
      return false;
    model()->setColumnIcon(ROwn,
                           [tick = compTypeMark(true), cross = compTypeMark(false)](const void* r) {
                             BYTE type = static_cast<const FLF02*>(r)->CompType;
                             return type == 1 ? tick : type == 0 ? cross : QIcon();
                           });
    buildLines();
    arrange();
    // The rations read again after a change keep their current ration, and with it its lines.
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
      const FLF02* ration = currentRation();
      if (!ration || m_code.empty() || ration->RationCode.str() != m_code)
        rationChanged();
    });
    // A highlight taken away (Ctrl+click) leaves no ration for the lines' buttons.
    connect(list()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showLineButtons(); });
    connect(list(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
      // Reaching the composition type by a click: refused while the ration has lines.
      if (index.column() == ROwn && editing() && editColumn() == ROwn && typeLocked())
        refuseTypeChange(true);
    });
    rationChanged();
    return true;
  }

  // The rations were read again: the same ration keeps its lines and the line the user is on.
  void listReset() override {
    if (!m_lines)
      return;
    const FLF02* ration = currentRation();
    if (editing() || !ration || m_code.empty() || ration->RationCode.str() != m_code) {
      rationChanged();
      return;
    }
    if (auto* follower = ListFollower::of(m_linesModel); follower && follower->stale())
      follower->refreshIfStale();
    else
      linesChanged();
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    if (column == RCode)
      return !clipped(text).empty();
    if (column == RDescription && how == Leave::Forward && typeLocked()) {
      // The type cell is passed over: the row completes as it stands.
      refuseTypeChange(false);
      how = Leave::Complete;
    }
    if (column == ROwn)
      text = (clipped(text).empty() || clipped(text) == "0") ? "0" : "1";
    return true;
  }

  // The type cell is a check box: the space bar ticks and clears it.
  bool cellKey(int column, QKeyEvent& key) override {
    if (column != ROwn || key.key() != Qt::Key_Space)
      return false;
    editor()->setText(clipped(editor()->text().toStdString()) == "1" ? "0" : "1");
    editor()->selectAll();
    return true;
  }

  // A ration row is typed, or its edit moved or ended: no line is written while a ration is typed,
  // and once the edit ends (a new row abandoned with Esc, say) the lines follow the ration now
  // current.
  void editMoved() override {
    CellEditBrowse::editMoved();
    if (!m_lines)
      return;
    const FLF02* ration = currentRation();
    if (!editing() && (!ration || ration->RationCode.str() != m_code)) {
      rationChanged();
      return;
    }
    showLineButtons();
  }

private:
  // The edited row's ration has lines (a new row has none).
  bool typeLocked() {
    const auto* row = static_cast<const FLF02*>(editRecord());
    return row && !row->RationCode.blank() && rationHasLines(session(), row->RationCode.view());
  }

  void refuseTypeChange(bool inCell) {
    tell(session(), feedsInRationText());
    if (inCell && editor()) {
      // The stored type stays and the editor moves on, which completes the row.
      const auto* row = static_cast<const FLF02*>(editRecord());
      editor()->setText(QString::number(row ? row->CompType : 0));
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(editor(), &tab);
    }
  }

  const FLF02* currentRation() const {
    int row = currentRow();
    return row >= 0 ? static_cast<const FLF02*>(model()->record(row)) : nullptr;
  }

  // The row of the ration the lines belong to: a stored ration, highlighted, whose lines the
  // feeds list shows; -1 while there is none (no rations, a ration being typed, the highlight
  // taken away).
  int highlightedRation() const {
    const int row = currentRow();
    if (editing() || row < 0 || !list()->selectionModel()->isRowSelected(row, {}) ||
        model()->position(row) == 0)
      return -1;
    const FLF02* ration = currentRation();
    return ration && !m_code.empty() && ration->RationCode.str() == m_code ? row : -1;
  }

  // The lines' buttons work on the highlighted ration only.
  void showLineButtons() {
    const bool may = writes() && highlightedRation() >= 0;
    m_insertLine->setEnabled(may && m_lineInsertAllowed);
    m_changeLine->setEnabled(may && m_linesModel->rowCount() > 0);
    m_deleteLine->setEnabled(may && m_linesModel->rowCount() > 0);
  }

  // A ration became current: its lines are read from the first.
  void rationChanged() {
    if (editing() || !m_lines)
      return;
    const FLF02* ration = currentRation();
    m_code = ration ? ration->RationCode.str() : std::string();
    m_linesList->readFromTop();
    linesChanged();
  }

  // The current ration's lines were read again: their totals are stored in the ration, and
  // everything beside the lists shown afresh.
  void linesChanged() {
    if (editing() || !m_lines)
      return;
    const FLF02* ration = currentRation();
    m_totals = sumRationLines(session(), m_code);
    RationTotalsResult stored = storeRationTotals(session(), m_code, m_totals);
    showFilePosting(session().userPort(), session().access<FLF02>(), stored.posting);
    m_costPerTon = stored.costPerTon;
    int row = currentRow();
    if (!m_code.empty() && row >= 0) {
      // The list's row shows the ration as now stored.
      const FLF02& now = session().buffer<FLF02>();
      if (void* shown = model()->editableRecord(row); shown && now.RationCode.str() == m_code) {
        *static_cast<FLF02*>(shown) = now;
        model()->rowChanged(row);
      }
    }
    m_lineInsertAllowed = stored.lineInsertAllowed;
    showLineButtons();
    if (QPushButton* select = button(BrowseButton::Select))
      select->setEnabled(ration && rationSelectable(*currentRation()));
    showRation();
    showLine();
  }

  // The figure `name` beside the lists.
  void show(const std::string& name, const std::string& text) {
    if (auto* l = findChild<QLabel*>(QString::fromStdString(name)))
      l->setText(QString::fromStdString(text));
  }

  // The nutrient figures of a ration (`prefix` "?F02:") or a feed ("?F01:").
  template <class R> void showNutrients(const std::string& prefix, const R& x) {
    show(prefix + "ProteinPerc", numberText("@n6.2", x.ProteinPerc, 2));
    show(prefix + "CalciumPerc", numberText("@n7.3", x.CalciumPerc, 3));
    show(prefix + "PhosphatePerc", numberText("@n6.2", x.PhosphatePerc, 2));
    show(prefix + "FibrePerc", numberText("@n6.2", x.FibrePerc, 2));
    show(prefix + "MoisturePerc", numberText("@n6.2", x.MoisturePerc, 2));
    show(prefix + "MegaJoules", numberText("@n10.2", x.MegaJoules, 2));
  }

  void showRation() {
    const FLF02* r = currentRation();
    FLF02 blank{};
    blank.clear();
    const FLF02& x = r ? *r : blank;
    show("?LOC:CostPerTon", numberText("@n15.2", m_costPerTon, 2));
    show("?F02:RationTotalAmount", numberText("@n9.4", x.RationTotalAmount, 4) + " Ton");
    showNutrients("?F02:", x);
    m_totalPercentage->setText(QString::fromStdString(numberText("@n5.1", m_totals.percentage, 1)));
    m_totalCost->setText(QString::fromStdString(numberText("@n15.2", m_totals.cost, 2)));
  }

  void showLine() {
    FLF03 l{};
    l.clear();
    if (m_lines->currentIndex().isValid())
      if (const void* rec = m_linesModel->record(m_lines->currentIndex().row()))
        l = *static_cast<const FLF03*>(rec);
    FLF01 feed{};
    feed.clear();
    if (!l.FeedCode.blank()) {
      auto& feeds = session().access<FLF01>();
      FileManager::State kept = feeds.saveState();
      feeds.record.clear();
      feeds.record.FeedCode = l.FeedCode;
      if (feeds.tryFetch(FLF01::FeedCodeKey) == Level::Benign)
        feed = feeds.record;
      feeds.restoreState(kept);
    }
    show("?F01:FeedCost", numberText("@n15.2", feed.FeedCost, 2));
    show("?F03:FeedAmount",
         l.FeedCode.blank() ? std::string()
                            : numberText("@n12.4", l.FeedAmount, 4) + " x " + feed.UnitCode.str());
    show("?F03:FeedTonAmount", numberText("@n9.4", l.FeedTonAmount, 4) + " Ton");
    showNutrients("?F01:", feed);
  }

  void buildLines() {
    const FileDesc& d = FLF03::desc();
    Session& s = session();
    ListColumn feed = descriptionColumn<FLF01>(
        s.access<FLF01>(), FLF01::FeedCodeKey, "Description", 72,
        [](const void* r) { return static_cast<const FLF03*>(r)->FeedCode.str(); },
        [](FLF01& f, const std::string& code) { f.FeedCode = code; });
    std::vector<ListColumn> cols{
        {"Code", "@s4", d.fieldIndex("FeedCode"), 24, Qt::AlignLeft, {}},
        feed,
        {"%", "@N5.1B", d.fieldIndex("FeedPerc"), 26, Qt::AlignRight, {}},
        {"Cost", "@n15.2b", d.fieldIndex("FeedCost"), 44, Qt::AlignRight, {}}};
    // The current ration's lines in feed order; no tab bar, which would be one more control of
    // the window.
    BrowseOrder byFeed = keyRange<FLF03>(tabOrder("", FLF03::RationCodeKey, LocatorKind::None, -1),
                                         [this](FLF03& l) { l.RationCode = m_code; });
    auto* lines = new OrderedList(this, s.access<FLF03>(), cols, {byFeed}, nullptr, "?List:2");
    m_linesList = lines;
    m_linesModel = lines->model();
    m_lines = lines->view();
    int unit = m_lines->fontMetrics().averageCharWidth();
    for (std::size_t c = 0; c < cols.size(); ++c)
      m_lines->setColumnWidth(static_cast<int>(c), cols[c].width * unit / 4 + 12);
    // Never narrower than the headings and values, in the user's words and font.
    keepColumnsWhole(m_lines);
    connect(m_lines->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showLine(); });
    // The lines follow what is written to them, keeping the line the user is on; not while a
    // ration is edited (listReset() catches up).
    ListFollower* follower = lines->follower();
    follower->setHold([this] { return editing(); });
    connect(follower, &ListFollower::readAgain, this, [this] { linesChanged(); });
    connect(m_lines, &QTableView::doubleClicked, this, [this] {
      if (m_changeLine->isEnabled())
        lineForm(ChangeRecord);
    });
    auto button = [this](const char* text, const char* name, BYTE request) {
      auto* b = new QPushButton(text, this);
      b->setObjectName(name);
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, request] { lineForm(request); });
      return b;
    };
    m_insertLine = button("I&nsert", "?Insert:2", InsertRecord);
    m_changeLine = button("&Change", "?Change:2", ChangeRecord);
    m_deleteLine = button("De&lete", "?Delete:2", DeleteRecord);
  }

  // The rations on the left, the lines of the current ration in the middle, and the figures of
  // both on the right.
  void arrange() {
    std::vector<QWidget*> widgets;
    std::vector<QLayout*> layouts;
    takeLayoutItems(this, widgets, layouts);

    auto* rationsBox = new QGroupBox("Rations", this);
    rationsBox->setObjectName("?Group:Rations");
    auto* left = new QVBoxLayout(rationsBox);
    QStatusBar* status = statusBar();
    for (QWidget* w : widgets)
      if (w != status)
        left->addWidget(w, w == list() ? 1 : 0);
    for (QLayout* l : layouts)
      left->addLayout(l);

    auto* feedsBox = new QGroupBox("Feeds", this);
    feedsBox->setObjectName("?Group:Feeds");
    auto* middle = new QVBoxLayout(feedsBox);
    middle->addWidget(m_lines, 1);
    auto* under = new QHBoxLayout;
    under->addStretch(1);
    m_totalPercentage = figure("?LOC:TotalPerc");
    m_totalCost = figure("?LOC:TotalCost");
    under->addWidget(m_totalPercentage);
    under->addWidget(m_totalCost);
    middle->addLayout(under);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(m_insertLine);
    lineButtons->addWidget(m_changeLine);
    lineButtons->addWidget(m_deleteLine);
    lineButtons->addStretch(1);
    middle->addLayout(lineButtons);

    auto* panel = new QGridLayout;
    int r = 0;
    auto add = [&](const char* prompt, const char* name, const char* widest = "0000000.00") {
      panel->addWidget(new QLabel(prompt, this), r, 0);
      panel->addWidget(figure(name, widest), r++, 1);
    };
    add("Ration cost per ton:", "?LOC:CostPerTon");
    add("Amount of feed :", "?F02:RationTotalAmount");
    add("Total Protein % :", "?F02:ProteinPerc");
    add("Total Calcium % :", "?F02:CalciumPerc");
    add("Total Phosphate %:", "?F02:PhosphatePerc");
    add("Total Fibre % :", "?F02:FibrePerc");
    add("Total moisture % :", "?F02:MoisturePerc");
    add("Total MegaJoules :", "?F02:MegaJoules");
    panel->setRowMinimumHeight(r++, 12);
    add("Feed cost per ton :", "?F01:FeedCost");
    // Up to 99,999.9999 of a unit of up to five characters.
    add("Amount of units :", "?F03:FeedAmount", "00,000.0000 x 00000");
    add("Amount in ton :", "?F03:FeedTonAmount");
    add("Feed Protein % :", "?F01:ProteinPerc");
    add("Feed Calcium % :", "?F01:CalciumPerc");
    add("Feed phosphate %:", "?F01:PhosphatePerc");
    add("Feed fibre % :", "?F01:FibrePerc");
    add("Feed moisture % :", "?F01:MoisturePerc");
    add("Feed MegaJoules :", "?F01:MegaJoules");
    panel->setRowStretch(r, 1);

    // The lines' columns whole, their cost included: the list is never narrower than they are,
    // also once the user's font has widened them.
    keepLinesWide();
    connect(m_lines->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
      if (column + 1 < m_linesModel->columnCount())
        keepLinesWide();
    });

    auto* columns = new QHBoxLayout;
    columns->addWidget(rationsBox, 4);
    columns->addWidget(feedsBox, 5);
    columns->addLayout(panel, 3);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    if (status)
      outer->addWidget(status);
    resize(1060, 440);
  }

  // The lines list as wide as its columns: those before the cost as they stand, the cost (which
  // stretches to the list's edge) as wide as its heading and its widest figure need.
  void keepLinesWide() {
    const int last = m_linesModel->columnCount() - 1;
    int width = 2 * m_lines->frameWidth() + m_lines->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < last; ++c)
      width += m_lines->columnWidth(c);
    const QString heading =
        m_linesModel->headerData(last, Qt::Horizontal, Qt::DisplayRole).toString();
    width +=
        std::max(valueRoom(m_lines, "@n15.2b"), headingRoom(m_lines->horizontalHeader(), heading));
    m_lines->setMinimumWidth(width);
  }

  // A figure beside the lists, wide enough for `widest`.
  QLabel* figure(const char* name, const char* widest = "0000000.00") {
    auto* l = new FigureLabel(widest, this);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  }

  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLF02::desc();
    return {{"Code", "@s4", d.fieldIndex("RationCode"), 24, Qt::AlignLeft, {}},
            {"Description", "@s25", d.fieldIndex("Description"), 100, Qt::AlignLeft, {}},
            {"Own", "@n3", d.fieldIndex("CompType"), 24, Qt::AlignLeft, {}},
            {"Cost", "@N15.2B", d.fieldIndex("FeedCost"), 56, Qt::AlignRight, {}}};
  }
  static std::vector<BrowseOrder> orders() {
    return {tabOrder("", FLF02::RationCodeKey, LocatorKind::Step,
                     FLF02::desc().fieldIndex("RationCode"))};
  }

  Procedure m_pickFeed;
  std::string m_code;
  RationTotals m_totals;
  Number m_costPerTon;
  bool m_lineInsertAllowed = true; // a percentage ration at 100 % takes no more lines
  OrderedList* m_linesList = nullptr;
  QTableView* m_lines = nullptr;
  RecordListModel* m_linesModel = nullptr;
  QPushButton* m_insertLine = nullptr;
  QPushButton* m_changeLine = nullptr;
  QPushButton* m_deleteLine = nullptr;
  QLabel* m_totalPercentage = nullptr;
  QLabel* m_totalCost = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeRationSetupWindow(Session& session, Procedure pickFeed) {
  return std::make_unique<RationSetupBrowse>(session, std::move(pickFeed));
}

std::unique_ptr<UpdateForm> makeRationCompForm(Session& session, Procedure pickFeed) {
  return std::make_unique<RationCompForm>(session, std::move(pickFeed));
}

void RATIONS(Session& session) {
  makeRationSetupWindow(session)->run();
}

void RATIONCOMPFORM(Session& session) {
  makeRationCompForm(session)->run();
}

void registerRationMixProcedures(ProcedureRegistry& registry) {
  registry.add("RATIONS", RATIONS);
  registry.add("RATIONCOMPFORM", RATIONCOMPFORM);
  registerTreatmentMixProcedures(registry);
}

} // namespace ptl
