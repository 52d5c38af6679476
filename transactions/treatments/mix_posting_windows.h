#pragma once
// The treatment-mix windows: the list of treatment-mix documents (VETMIXTRANSACTIONS), from which
// a mix is posted or a document deleted, and the posting form (VETMIXTRANSFORM) that gathers a
// posting and hands it to transactions/treatments/mix_postings.h.

#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"

#include <memory>

namespace ptl {

class BrowseWindow;
class ProcedureWindow;

// The pickers the windows call. Empty ones call the registered VETMIX (with the select request)
// and SELECTANIMALS by name.
struct MixPostingPickers {
  Procedure pickMix;
  Procedure selectAnimals;
};

// The list of treatment-mix documents with their total cost. Insert runs the posting form;
// Delete deletes the highlighted document and takes its costs off the animals.
std::unique_ptr<BrowseWindow> makeMixTransactionsWindow(Session& session,
                                                        MixPostingPickers pickers = {});

// The posting form. Its response is completed when a posting was written; documentNumber() of
// the window it returns is then the new document's number (see mixFormDocument).
std::unique_ptr<ProcedureWindow> makeMixPostingForm(Session& session,
                                                    MixPostingPickers pickers = {});
// The number of the document the form wrote, 0 when it wrote none.
ULONG mixFormDocument(const ProcedureWindow& form);

void VETMIXTRANSACTIONS(Session& session);
void VETMIXTRANSFORM(Session& session);

// Adds VETMIXTRANSACTIONS and VETMIXTRANSFORM.
void registerMixPostingProcedures(ProcedureRegistry& registry);

} // namespace ptl
