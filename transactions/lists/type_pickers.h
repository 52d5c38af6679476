#pragma once
// The tag list of the transaction types (T90:Checked, through which the transaction browses and
// the report launchers choose the codes they show), and the pickers of one month and of one
// transaction type. A picker's caller sets the select request, runs it on its own session and
// reads the chosen row from the buffer of FLM01 or FLT90.

#include "platform/windows/select_browse.h"
#include "platform/windows/tag_list.h"
#include "transactions/lists/animal_tags.h"

#include <memory>

namespace ptl {

class ProcedureRegistry;

// The tagging of transaction types, without a window.
class TransactionTypeTags {
public:
  explicit TransactionTypeTags(Session& session);

  // Turns over the stored flag of one type, read afresh by its code: 1 unless it was 1, then 0.
  // Returns the new flag, or -1 when the type could not be read or written.
  int tagOne(BYTE trCode);
  // Every type tagged, or untagged, in one transaction: all are changed or, after a reported
  // failure, none.
  Level tagAll();
  Level removeAll();

private:
  Session& m_session;
  TagList m_tags;
};

class TransactionTypeTagWindow : public TagBrowseWindow {
  Q_OBJECT

public:
  explicit TransactionTypeTagWindow(Session& session);

  void tagOne();
  void tagAll();
  void removeAll();

protected:
  bool init() override;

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
