#include "transactions/setup/interest_rates_windows.h"

#include "masters/tables/account_column_window.h"
#include "data/dictionary.h"
#include "data/input_checks.h"
#include "transactions/setup/interest_rates.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/procedure_calls.h"
#include "transactions/setup/breeds_units_windows.h"

#include <QTableView>

namespace ptl {

namespace {

enum RateColumn { RNumber, RRate, RAccount, RAccountName };

class InterestRatesBrowse : public SetupTableBrowse {
public:
  InterestRatesBrowse(Session& session, Procedure pickAccount)
      : SetupTableBrowse(session,
                         {"InterestRates", "Interest rates", "Window", "PTL08", "InterestRates"},
                         session.access<FLS90>(), columns(session), orders(), -1),
        m_pickAccount(givenOrRegistered(std::move(pickAccount), "ACCOUNTS")) {
    EditInPlace eip;
    eip.columns.assign(4, ColumnEdit{});
    // The file numbers the rates: the number cell hands editing straight on to the rate.
    eip.columns[RNumber].editable = false;
    eip.columns[RAccountName].editable = false;
    // No completion test: a row is written with whatever account it holds, and any rate from 0.
    eip.refusal = [](const void* row) {
      return refusalText(interestRateRefusal(*static_cast<const FLS90*>(row)));
    };
    eip.refusedField = [](const void*) { return FLS90::desc().fieldIndex("InterestRate"); };
    setCells(std::move(eip), std::vector<std::string>(4));
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    setButtons(buttons);
  }

protected:
  bool init() override {
    if (!SetupTableBrowse::init())
      return false;
    openLookUps({&session().access<FLA10>()});
    // The account's code and description stand under one caption.
    addColumnGroups({{RAccount, RAccountName, "Account"}});
    return true;
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    if (column == RAccount) {
      bool found = lookUpAccount(text);
      storeText(column, text);
      return found;
    }
    return SetupTableBrowse::leavingCell(column, how, text);
  }

private:
  // The account of the code typed, or the one chosen from the accounts list when no account has
  // that code; false (and a blank code) when the list was closed without a choice. A rate needs
  // no account, so a blank code is taken as it is.
  bool lookUpAccount(std::string& code) {
    if (clipped(code).empty()) {
      code.clear();
      return true;
    }
    auto& accounts = session().access<FLA10>();
    accounts.record.clear();
    accounts.record.AccCode = code;
    if (accounts.tryFetch(FLA10::AccCodeKey) != Level::Benign &&
        !pickRecord(session(), m_pickAccount)) {
      accounts.record.clear();
      code.clear();
      return false;
    }
    code = accounts.record.AccCode.str();
    return true;
  }

  static std::vector<ListColumn> columns(Session& session) {
    const FileDesc& d = FLS90::desc();
    // The joined account: blank when the rate's account does not exist.
    ListColumn account = accountDescriptionColumn(session.access<FLA10>(), 100, [](const void* r) {
      return static_cast<const FLS90*>(r)->AccCode.str();
    });
    return {fieldColumn(d, "#", "RateNumber", "@N4", 20, Qt::AlignRight),
            fieldColumn(d, "Int%", "InterestRate", "@N5.2", 28, Qt::AlignRight),
            fieldColumn(d, "Code", "AccCode", "@s4", 24), account};
  }
  static std::vector<BrowseOrder> orders() {
    return {tabOrder("Number", FLS90::RateNumberKey, LocatorKind::Step,
                     FLS90::desc().fieldIndex("RateNumber"))};
  }

  Procedure m_pickAccount;
};

} // namespace

std::unique_ptr<BrowseWindow> makeInterestRatesWindow(Session& session, Procedure pickAccount) {
  return std::make_unique<InterestRatesBrowse>(session, std::move(pickAccount));
}

void INTERESTRATES(Session& session) {
  makeInterestRatesWindow(session)->run();
}

void registerInterestRateProcedures(ProcedureRegistry& registry) {
  registry.add("INTERESTRATES", INTERESTRATES);
}

} // namespace ptl
