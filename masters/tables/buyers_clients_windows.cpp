/*
 * Serves the buyers and the out clients with one set of code, since their files have the same
 * fields in the same order. A PartyTable holds what differs between them, and two templates build
 * the list and the form for either record type. The list is a PartyWindow: it moves the table view
 * into a row beside a panel of framed labels and refills those labels from the highlighted row
 * whenever the highlight moves or the list resets. The form lays out one entry per field and
 * refuses a record whose code is blank. buyers() and outClients() keep their tables as function
 * statics, so the references the windows hold stay valid for the whole run.
 */
#include "masters/tables/buyers_clients_windows.h"

#include "data/dictionary.h"
#include "data/input_checks.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

// What the buyers and the out clients have each of their own; their files have the same fields in
// the same order, only the code and the e-mail differ in width.
struct PartyTable {
  // Identity of the list window.
  WindowIdentity list;
  // Identity of the edit form.
  WindowIdentity form;
  // The code field's name. Both the list column and the form entry look it up in the record's
  // description.
  const char* codeField;
  const char* codePicture;
  // Width of the code column in the list.
  int codeWidth;
  std::string statusText;
  std::string insertTip, closeTip, helpTip;
  // Prompts for the panel's first address line and post code. The form takes its address prompt
  // from formAddress.
  std::string panelAddress, panelPostCode;
  const char* emailPicture;
  std::string codePrompt, codeTip, nameTip, formAddress;
  // Runs the party's edit procedure and returns the session's global response. The list uses it as
  // its update form.
  std::function<BYTE(Session&)> formProc;
};

// One line of the details panel: its prompt (blank under the first address line), field and tip.
struct Detail {
  std::string prompt;
  const char* field;
  std::string tip;
};

// A party's list with the highlighted row's details beside it. The rows carry every field, so the
// panel follows the highlight without reading the file.
class PartyWindow : public BrowseWindow {
public:
  // Only a reference to the table is kept, so the table must outlive the window. The static tables
  // of buyers() and outClients() do.
  PartyWindow(Session& session, const PartyTable& t, FileManager& file,
              std::vector<ListColumn> columns, std::vector<BrowseOrder> orders)
      : BrowseWindow(session, t.list, file, std::move(columns), std::move(orders)), m_table(t) {}

protected:
  // The panel can only be built after the base init has made the list and its layout. showDetails
  // is called once here so the panel shows the row that is highlighted at the start.
  bool init() override {
    if (!BrowseWindow::init())
      return false;
    buildPanel();
    followHighlight([this] { showDetails(); });
    showDetails();
    return true;
  }
  // After a reset the current row may be another record or none, so the panel is refilled.
  void listReset() override { showDetails(); }

private:
  void buildPanel() {
    const FileDesc& d = model()->file().desc();
    auto* panel = new QWidget(this);
    panel->setObjectName("?Details");
    auto* rows = new QFormLayout(panel);
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    const std::vector<Detail> details = {{"Contact name :", "ContactName", "The contact name"},
                                         {m_table.panelAddress, "Add1", "Address 1"},
                                         {"", "Add2", "Address 2"},
                                         {"", "Add3", "Town or city"},
                                         {m_table.panelPostCode, "PostCode", "The post code"},
                                         {"Tel :", "TelNumber", ""},
                                         {"Fax :", "FaxNumber", ""},
                                         {"Email :", "Email", ""}};
    for (const Detail& detail : details) {
      int field = d.fieldIndex(detail.field);
      auto* value = new QLabel(panel);
      // The label is named "?" plus the field's label, and its prompt gets ":Prompt" added. This
      // matches the "?" names the form gives its entries.
      value->setObjectName(QString::fromStdString("?" + d.fieldLabel(field)));
      value->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // Sized to the field's stored width. For example, with an average character of 7 pixels and
      // a field 30 wide, the width is 7 × 30 + 8 = 218 pixels.
      value->setMinimumWidth(value->fontMetrics().averageCharWidth() * d.fields[field].width + 8);
      // Tel, fax and email have empty tips, so they get no tool tip.
      if (!detail.tip.empty())
        value->setToolTip(QString::fromStdString(detail.tip));
      auto* prompt = new QLabel(QString::fromStdString(detail.prompt), panel);
      prompt->setObjectName(value->objectName() + ":Prompt");
      rows->addRow(prompt, value);
      // Each label is paired with its field index, so showDetails can refill the labels without
      // looking the fields up again.
      m_details.push_back({value, field});
    }
    // The panel stands beside the list.
    auto* box = static_cast<QVBoxLayout*>(layout());
    int at = box->indexOf(list());
    box->removeWidget(list());
    auto* beside = new QHBoxLayout;
    // The list takes stretch 1 and the panel 0, so extra width goes to the list. The panel stays
    // at the top.
    beside->addWidget(list(), 1);
    beside->addWidget(panel, 0, Qt::AlignTop);
    box->insertLayout(at, beside, 1);
    // The window is widened by the panel's size hint, so the list keeps the width it had before.
    resize(width() + panel->sizeHint().width(), height());
  }

  // With no current row (row −1) rec is null and every label is cleared. Otherwise each label
  // shows its field's text from the row's record, which the model already holds.
  void showDetails() {
    int row = currentRow();
    const void* rec = row >= 0 ? model()->record(row) : nullptr;
    const FileDesc& d = model()->file().desc();
    for (auto [label, field] : m_details)
      label->setText(rec ? QString::fromStdString(fieldText(d, rec, field)) : QString());
  }

  const PartyTable& m_table;
  std::vector<std::pair<QLabel*, int>> m_details;
};

template <class R>
std::unique_ptr<BrowseWindow> makePartyWindow(Session& session, const PartyTable& t, int key) {
  const FileDesc& d = R::desc();
  int code = d.fieldIndex(t.codeField);
  std::vector<ListColumn> columns{{"Code", t.codePicture, code, t.codeWidth, Qt::AlignLeft, {}},
                                  {"Name", "@s30", d.fieldIndex("Name"), 80, Qt::AlignLeft, {}}};
  // One order, by the party's code key, with an incremental locator on the code column.
  BrowseOrder order = tabOrder("", key, LocatorKind::Incremental, code);
  auto w = std::make_unique<PartyWindow>(session, t, session.access<R>(), std::move(columns),
                                         std::vector<BrowseOrder>{order});
  BrowseButtons buttons;
  buttons.change = "&Edit";
  // Buyers leave the close and help tips blank, and the out clients fill them in. The select tip
  // is blank for both.
  buttons.tips = {
      "",         t.insertTip, "Edit the highlighted record", "Delete the highlighted record",
      t.closeTip, t.helpTip};
  w->setButtons(buttons);
  w->setStatusText(t.statusText);
  w->setFileLoaded(true);
  w->setUpdateForm(t.formProc, t.form.procedure);
  return w;
}

template <class R>
std::unique_ptr<UpdateForm> makePartyForm(Session& session, const PartyTable& t) {
  const FileDesc& d = R::desc();
  auto form = std::make_unique<UpdateForm>(session, t.form, session.access<R>());
  form->setHistoryFields(false);
  struct Entry {
    std::string prompt;
    const char* field;
    const char* picture;
    std::string tip;
  };
  // The form follows the file's field order, but with the contact name last, whereas the panel
  // lists it first. Each entry is named "?" plus the field's label.
  const std::vector<Entry> entries = {
      {t.codePrompt, t.codeField, t.codePicture, t.codeTip},
      {"Name :", "Name", "@s30", t.nameTip},
      {t.formAddress, "Add1", "@s20", "Address 1"},
      {"", "Add2", "@s20", "Address 2"},
      {"", "Add3", "@s20", "Town or city"},
      {"Postcode :", "PostCode", "@s4", "The post code"},
      {"Telephone :", "TelNumber", "@s20", ""},
      {"Fax :", "FaxNumber", "@s20", ""},
      {"Email :", "Email", t.emailPicture, ""},
      {"Contact name :", "ContactName", "@s20", "The contact name"}};
  for (const Entry& e : entries) {
    int field = d.fieldIndex(e.field);
    form->addEntry(e.prompt, "?" + d.fieldLabel(field), field, e.picture, e.tip);
  }
  // A sale names its client by the code: one without a code could never be chosen.
  const int code = d.fieldIndex(t.codeField);
  // Takes the code prompt up to its colon and trims it, e.g. "Buyer code :" → "Buyer code".
  const std::string english = trimmed(t.codePrompt.substr(0, t.codePrompt.find(':')));
  // The check reads the typed code back from the record as text and refuses it when blank. The
  // message names "Buyer code" when the prompt starts with "Buyer", and "Client code" otherwise.
  // The code field is the one the refusal points at.
  form->checkRecord(
      [code, english](const void* r) {
        const std::string typed = fieldText(R::desc(), r, code);
        return refusalText(refusedBlank(typed, std::string_view(english).starts_with("Buyer")
                                                   ? userText("Buyer code")
                                                   : userText("Client code")));
      },
      code);
  return form;
}

// Built once on first call. The windows keep a reference to it, so it has to be a static.
const PartyTable& buyers() {
  static const PartyTable t{{"Buyers", "Buyers", "QuickWindow", "PTL05", "Buyers"},
                            {"BuyersEdit", "Edit buyer", "QuickWindow", "PTL05", ""},
                            "BuyersCode",
                            "@s4",
                            22,
                            "List of Buyers",
                            "Add a New Buyer",
                            "",
                            "",
                            "Address :",
                            "Postal code :",
                            "@s30",
                            "Buyer code :",
                            "The buyers code",
                            "The buyers name",
                            "Address :",
                            [](Session& s) {
                              BUYERSEDIT(s);
                              return s.GLOBALRESPONSE;
                            }};
  return t;
}

// The out clients' code is wider than the buyers' (@s6 against @s4), and their email picture is
// narrower (@s20 against @s30).
const PartyTable& outClients() {
  static const PartyTable t{{"OutClients", "Out clients", "QuickWindow", "PTL05", "Clients"},
                            {"OutClientEdit", "Edit Out client", "QuickWindow", "PTL05", ""},
                            "ClientsCode",
                            "@s6",
                            28,
                            "List of Clients [people to whom you sell animals]",
                            "Add a new record",
                            "Close this window",
                            "Help on this topic",
                            "Adress :",
                            "Postcode :",
                            "@s20",
                            "Client code :",
                            "The clients code",
                            "",
                            "Adress :",
                            [](Session& s) {
                              OUTCLIENTEDIT(s);
                              return s.GLOBALRESPONSE;
                            }};
  return t;
}

} // namespace

std::unique_ptr<BrowseWindow> makeBuyersWindow(Session& session) {
  return makePartyWindow<FLB01>(session, buyers(), FLB01::BuyersCodeKey);
}
std::unique_ptr<BrowseWindow> makeOutClientsWindow(Session& session) {
  return makePartyWindow<FLC01>(session, outClients(), FLC01::ClientsCodeKey);
}
std::unique_ptr<UpdateForm> makeBuyerForm(Session& session) {
  return makePartyForm<FLB01>(session, buyers());
}
std::unique_ptr<UpdateForm> makeOutClientForm(Session& session) {
  return makePartyForm<FLC01>(session, outClients());
}

void BUYERS(Session& session) {
  makeBuyersWindow(session)->run();
}
void BUYERSEDIT(Session& session) {
  makeBuyerForm(session)->run();
}
void OUTCLIENTS(Session& session) {
  makeOutClientsWindow(session)->run();
}
void OUTCLIENTEDIT(Session& session) {
  makeOutClientForm(session)->run();
}

// Registers the four procedures under the names they are run by.
void registerBuyersClientsProcedures(ProcedureRegistry& registry) {
  registry.add("BUYERS", BUYERS);
  registry.add("BUYERSEDIT", BUYERSEDIT);
  registry.add("OUTCLIENTS", OUTCLIENTS);
  registry.add("OUTCLIENTEDIT", OUTCLIENTEDIT);
}

} // namespace ptl
