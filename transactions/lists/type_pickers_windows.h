#pragma once
// The tag list of the transaction types (type_pickers.h), and the pickers of one month and of one
// transaction type. A picker's caller sets the select request, runs it on its own session and
// reads the chosen row from the buffer of FLM01 or FLT90.

#include "platform/windows/select_browse.h"
#include "platform/windows/tag_browse.h"
#include "transactions/lists/type_pickers.h"

#include <memory>

namespace ptl {

class ProcedureRegistry;

class TransactionTypeTagWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  explicit TransactionTypeTagWindow(Session& session);

  void tagOne();
  void tagAll();
  void removeAll();

private:
  TransactionTypeTags m_tags;
};

// A picker of one row. Closed without a choice it leaves in the file's buffer the row its list
// read last, as the callers of these pickers have always found it.
class RowPickerWindow : public SelectBrowseWindow {
  Q_OBJECT

public:
  using SelectBrowseWindow::SelectBrowseWindow;

protected:
  bool init() override;
  void kill() override;
};

std::unique_ptr<TransactionTypeTagWindow> makeTrTypesWindow(Session& session);
std::unique_ptr<RowPickerWindow> makeSelectMonthsWindow(Session& session);
std::unique_ptr<RowPickerWindow> makeSelectTranTypeWindow(Session& session);

// The procedures: run the window on the caller's session; the response is left in the session.
void TRTYPES(Session& session);
void SELECTMONTHS(Session& session);
void SELECTTRANTYPE(Session& session);

void registerTypePickerProcedures(ProcedureRegistry& registry);

} // namespace ptl
