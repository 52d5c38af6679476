#pragma once
// The feeding windows: the list of feeding documents (FEEDING), from which a feeding is added,
// changed or deleted, and the feeding form (FEEDTRANS) that gathers a posting and hands it to the
// posting logic of transactions/feeding/feeding.h.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "transactions/posting/posting_mode.h"

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace ptl {

class BrowseWindow;
class ProcedureWindow;

// The list of feeding documents. Insert and Edit set the add-or-change flag and run FEEDTRANS;
// Delete deletes the highlighted document and rebuilds the animals' feed totals.
std::unique_ptr<BrowseWindow> makeFeedingWindow(Session& session);

// The feeding form in `mode` (the browse reads the add-or-change flag for it); `documentNumber`
// names the document to change. Its starting values are the session's FLT01 buffer.
std::unique_ptr<ProcedureWindow> makeFeedingForm(Session& session, PostingMode mode,
                                                 ULONG documentNumber = 0);

// Runs `post` (a feeding's posting) under the window that shows how far it has come and offers
// Cancel, shown once the posting has taken `showAfter`; `post` hears the progress to pass on,
// false once Cancel was pressed.
void postWithFeedingProgress(Session& session,
                             const std::function<void(const std::function<bool(int, int)>&)>& post,
                             QWidget* parent,
                             std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

// The procedures. FEEDTRANS reads the add-or-change flag once; with the delete request it asks
// and deletes the document in the FLT01 buffer without showing the form.
void FEEDING(Session& session);
void FEEDTRANS(Session& session, ULONG documentNumber = 0);

// Adds FEEDING and FEEDTRANS.
void registerFeedingProcedures(ProcedureRegistry& registry);

} // namespace ptl
