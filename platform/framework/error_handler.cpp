/*
 * Keeps a fixed catalogue of numbered messages and shows them through the user port with the
 * calling thread's file, field, error text and procedure name filled in. Every showing path first
 * gathers what it needs under the mutex into a Prepared value: the catalogue line, a copy of the
 * context, the innermost procedure, the port, whether the message is silenced, and the translator.
 * It then releases the lock before wording and showing, so a message box waiting for the user
 * never blocks other threads. Unasked scopes form a per-thread chain that quiets every message on
 * that thread. A server out of reach is shown once per user action, tracked against the count of
 * server connections made.
 */
#include "platform/framework/error_handler.h"

#include "platform/base/user_language.h"
#include "platform/framework/file_names.h"
#include "platform/base/message_texts.h"
#include "platform/framework/held_up.h"
#include "platform/framework/product_title.h"
#include "platform/records/server_store.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ptl {
namespace {

// The innermost unasked scope of this thread (ErrorHandler::Unasked).
thread_local ErrorHandler::Unasked* t_unasked = nullptr;

// show() and iconFor test these bits to tell a question from a plain message: any line holding
// ButtonYes or ButtonRetry answers Benign or Cancel by the button pressed.
constexpr unsigned kYesNo = ButtonYes | ButtonNo;
constexpr unsigned kRetryCancel = ButtonRetry | ButtonCancel;

// Questions that offer a retry default to No, so an error that keeps coming back cannot loop
// forever when nobody answers; the delete confirmation defaults to Yes, as the user has just
// asked for the delete.
constexpr std::array kCatalogue{
    ErrorHandler::Entry{Msg::OpenFailed, "OpenFailed", Level::Program, "File Open Error",
                        "Error: (%ErrorText) attempting to open the file %File.", ButtonOk,
                        ButtonOk},
    ErrorHandler::Entry{Msg::CreateFailed, "CreateFailed", Level::Program, "File Creation Error",
                        "Error: (%ErrorText) creating %File.", ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::DuplicateKey, "DuplicateKey", Level::User, "Duplicate Key Error",
                        "\"%Message\" is already on file: two records cannot share it.", ButtonOk,
                        ButtonOk},
    ErrorHandler::Entry{Msg::AutoIncError, "AutoIncError", Level::Cancel, "Auto Increment Error",
                        "Error: (%ErrorText) attempting to number a new record for the key: "
                        "%Message.|Do you want to try again?",
                        kYesNo, ButtonNo},
    ErrorHandler::Entry{Msg::GetFailed, "GetFailed", Level::Program, "Record Retrieval Error",
                        "Error: (%ErrorText) attempting to access a record from the %File file.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::AddFailed, "AddFailed", Level::Program, "Record Insert Error",
                        "Error: (%ErrorText) attempting to add a record to the %File file.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::PutFailed, "PutFailed", Level::Program, "Record Update Error",
                        "Error: (%ErrorText) attempting to change a record in the %File file.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{
        Msg::TransactionError, "TransactionError", Level::Program, "Transaction Error",
        "Error: (%ErrorText) attempting to complete the transaction on %File.", ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::CloseFailed, "CloseFailed", Level::Program, "File Close Error",
                        "Error: (%ErrorText) attempting to close the file %File.", ButtonOk,
                        ButtonOk},
    ErrorHandler::Entry{Msg::RecordChanged, "RecordChanged", Level::User, "Record Changed",
                        "This record was changed by another window or user since it was "
                        "read, so your changes were not saved.|The values now on file are "
                        "shown: make your changes again.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::ConfirmDelete, "ConfirmDelete", Level::Benign, "Confirm Delete",
                        "Are you sure you want to delete the highlighted record?", kYesNo,
                        ButtonYes},
    ErrorHandler::Entry{Msg::RecordHeld, "RecordHeld", Level::Cancel, "Record Held",
                        "This record of the %File file is in use at another station.|Do you "
                        "want to try again?",
                        kYesNo, ButtonNo},
    ErrorHandler::Entry{Msg::FieldRequired, "FieldRequired", Level::User, "Field Required",
                        "A value must be entered for %Field.", ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::FieldOutOfRange, "FieldOutOfRange", Level::User, "Range Error",
                        "The value of %Field must be in the range %Message.", ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::RecordNotFound, "RecordNotFound", Level::User, "Record Not Found",
                        "No record of the %File file matches the key: %Message", ButtonOk,
                        ButtonOk},
    ErrorHandler::Entry{Msg::FieldNotInFile, "FieldNotInFile", Level::User, "Field contents error",
                        "The value of %Field must be found in the %Message file.", ButtonOk,
                        ButtonOk},
    ErrorHandler::Entry{
        Msg::AbortTransaction, "AbortTransaction", Level::Program, "Transaction cancelled",
        "Error: (%ErrorText) attempting to frame the transaction on %File.", ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::NoRecords, "NoRecords", Level::Notify, "No Records",
                        "There are no records available to process.", ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::ProcedureNotDefined, "ProcedureNotDefined", Level::Notify,
                        "Procedure not defined", "The Procedure %Message has not been defined.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::RestrictDelete, "RestrictDelete", Level::User,
                        "Referential Integrity Delete Error",
                        "This record is referenced from the file %File. This record cannot be "
                        "deleted while these references exist.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::RestrictUpdate, "RestrictUpdate", Level::User,
                        "Referential Integrity Update Error",
                        "This record is referenced from the file %File. Linking field(s) have "
                        "been restricted from change and have been reset to original values.",
                        ButtonOk, ButtonOk},
    ErrorHandler::Entry{Msg::DeleteError, "DeleteError", Level::Cancel, "Record Delete Error",
                        "An error was experienced deleting this record. Do you want to try to "
                        "delete it again?",
                        kYesNo, ButtonNo},
    ErrorHandler::Entry{Msg::DataSetBusy, "DataSetBusy", Level::Cancel, "Data Set In Use",
                        "The data set is in use by another window or user.|Retry when they "
                        "are done, or Cancel to give up this change.",
                        kRetryCancel, ButtonCancel},
};

// entry() returns this for any number not in the catalogue; prepareLocked recognises it by address
// and puts the asked number into errorCode, so entry 99 reads "Error number 99 has no message."
// followed by %Message.
constexpr auto kUnknown = ErrorHandler::Entry{0,
                                              "Unknown",
                                              Level::Program,
                                              "Unknown Error",
                                              "Error number %ErrorCode has no message. %Message",
                                              ButtonOk,
                                              ButtonOk};

// The buttons decide before the level: ConfirmDelete is Benign but offers Yes, so it gets
// Question; DataSetBusy offers Retry and gets Exclamation. Only plain messages fall through to the
// level, where User, Program, Cancel and Notify all share Exclamation.
Icon iconFor(const ErrorHandler::Entry& e) {
  if (e.buttons & ButtonYes)
    return Icon::Question;
  if (e.buttons & ButtonRetry)
    return Icon::Exclamation;
  switch (e.level) {
  case Level::Benign:
    return Icon::Information;
  case Level::Fatal:
    return Icon::Hand;
  default:
    return Icon::Exclamation;
  }
}

} // namespace

// Read and written under the mutex, because reports from other threads copy the pointer into their
// Prepared value.
void ErrorHandler::setUserPort(UserPort* port) {
  std::lock_guard lock(m_mutex);
  m_port = port;
}

UserPort* ErrorHandler::userPort() const {
  std::lock_guard lock(m_mutex);
  return m_port;
}

void ErrorHandler::setTranslator(Translate translate) {
  std::lock_guard lock(m_mutex);
  m_translate = std::move(translate);
}

// message() runs the translator on each title and text and the results are thrown away; only the
// translator's seeing every English text and name matters, the unknown line included.
void ErrorHandler::wordEveryMessage() const {
  message(kUnknown.id);
  for (const Entry& e : kCatalogue)
    message(e.id);
}

// Every unknown number shares the names "Unknown" and "UnknownTitle", so one translation serves
// them all.
std::string ErrorHandler::textName(int id) {
  return entry(id).name;
}

std::string ErrorHandler::titleName(int id) {
  return textName(id) + "Title";
}

// A linear search of the small catalogue. The result refers to static storage, so the reference
// held in Prepared stays valid after the lock is released.
const ErrorHandler::Entry& ErrorHandler::entry(int id) {
  auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                         [id](const Entry& e) { return e.id == id; });
  return it == kCatalogue.end() ? kUnknown : *it;
}

std::span<const ErrorHandler::Entry> ErrorHandler::catalogue() {
  return kCatalogue;
}

// At each '%' the placeholders are tried in order and the first whose whole name matches is
// replaced; a '%' that starts none is copied as it is. With file "A", "%File%x" becomes "A%x". A
// value such as a file named "%Field" is appended and never scanned again, so it shows literally.
std::string ErrorHandler::substitute(std::string_view text, const Context& context,
                                     std::string_view procedure) {
  const std::string code = std::to_string(context.errorCode);
  const std::pair<std::string_view, std::string_view> fills[] = {
      {"%File", context.file},           {"%Field", context.field}, {"%Message", context.message},
      {"%ErrorText", context.errorText}, {"%ErrorCode", code},      {"%Procedure", procedure},
  };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool filled = false;
    if (text[i] == '%') {
      for (const auto& [name, value] : fills) {
        if (text.substr(i, name.size()) == name) {
          out += value;
          i += name.size();
          filled = true;
          break;
        }
      }
    }
    if (!filled)
      out += text[i++];
  }
  return out;
}

// operator[] creates the thread's state on first use; the caller must hold m_mutex.
ErrorHandler::ThreadState& ErrorHandler::stateLocked() {
  return m_threads[std::this_thread::get_id()];
}

// Unlike stateLocked this never adds an entry, so const readers on threads that set nothing leave
// the map unchanged.
const ErrorHandler::ThreadState* ErrorHandler::findStateLocked() const {
  auto it = m_threads.find(std::this_thread::get_id());
  return it == m_threads.end() ? nullptr : &it->second;
}

// Copies everything show() and wording() need, so neither touches the handler's members after the
// lock is released.
ErrorHandler::Prepared ErrorHandler::prepareLocked(int id, Context context) const {
  const Entry& e = entry(id);
  const ThreadState* state = findStateLocked();
  std::string_view procedure;
  if (state && !state->procedures.empty())
    procedure = state->procedures.back();
  // The unknown line names the number asked for in place of a driver code.
  if (&e == &kUnknown)
    context.errorCode = id;
  return {e,      std::move(context),      std::string(procedure),
          m_port, m_silenced.contains(id), m_translate};
}

// The message goes only into this copy of the context, so a %Message passed to throwMessage is
// never kept for later messages.
ErrorHandler::Prepared ErrorHandler::prepareMessage(int id, const std::string& message) const {
  std::lock_guard lock(m_mutex);
  const ThreadState* state = findStateLocked();
  Context context = state ? state->context : Context{};
  context.message = message;
  return prepareLocked(id, std::move(context));
}

// Each text is offered to the translator under its name (the title under the name with "Title");
// no translator, or an empty answer, keeps the English.
MessageText ErrorHandler::wording(const Prepared& p) {
  auto inLanguage = [&p](const char* english, const std::string& name) {
    std::string t = p.translate ? p.translate(english, name) : std::string();
    return t.empty() ? std::string(english) : t;
  };
  const int id = p.entry.id;
  // A file is named as the clerk knows it, not by its label; this message names one by %Message.
  Context context = p.context;
  context.file = shownFileName(context.file);
  if (id == Msg::FieldNotInFile)
    context.message = shownFileName(context.message);
  return {substitute(inLanguage(p.entry.title, titleName(id)), context, p.procedure),
          substitute(inLanguage(p.entry.text, textName(id)), context, p.procedure)};
}

// Without a port, or when quiet, every message returns its catalogue level, questions included.
// Otherwise the answer decides for questions: AutoIncError answered Yes returns Benign although
// its level is Cancel, and DataSetBusy answered Cancel returns Cancel.
Level ErrorHandler::show(const Prepared& p) {
  // Called outside the lock: a message box waits for the user, and other windows must not.
  if (!p.port || p.quiet)
    return p.entry.level;
  const MessageText text = wording(p);
  Button pressed = p.port->message(text.text, text.title, iconFor(p.entry), p.entry.buttons,
                                   p.entry.defaultButton);
  if (p.entry.buttons & ButtonYes)
    return pressed == ButtonYes ? Level::Benign : Level::Cancel;
  if (p.entry.buttons & ButtonRetry)
    return pressed == ButtonRetry ? Level::Benign : Level::Cancel;
  return p.entry.level;
}

// First serverAway report with N connections made: not yet told, so it records N and is shown. A
// second in the same action with the count still N is quiet. If a connection was made meanwhile
// (N+1), it is shown again and N+1 recorded.
bool ErrorHandler::awayToldLocked(const Context& context) {
  if (!context.serverAway)
    return false;
  const std::uint64_t made = serverConnectionsMade();
  if (m_awayTold && made == m_awayToldAt)
    return true;
  m_awayTold = true;
  m_awayToldAt = made;
  return false;
}

// Only the flag is cleared; m_awayToldAt is overwritten at the next telling.
void ErrorHandler::newAction() {
  std::lock_guard lock(m_mutex);
  m_awayTold = false;
}

// Links this scope onto the thread's chain, and the destructor restores the outer one, so scopes
// must end in reverse order on the thread that opened them.
ErrorHandler::Unasked::Unasked() : m_outer(t_unasked) {
  t_unasked = this;
}

ErrorHandler::Unasked::~Unasked() {
  t_unasked = m_outer;
}

// Marks every enclosing scope, not just the innermost, so each opener learns that a message was
// carried.
bool ErrorHandler::carriedUnasked() {
  if (!t_unasked)
    return false;
  for (Unasked* u = t_unasked; u; u = u->m_outer)
    u->m_carried = true;
  return true;
}

std::string heldUpByAnotherText() {
  return userText("Nothing was posted or changed: another user was writing to the data set and had "
                  "not finished in time.|Try again in a moment.");
}

// Beside the handler, which knows when the program acts unasked.
Level tellHeldUp(const ErrorHandler& errors) {
  // The port is read under the handler's lock but the message is shown outside it. Inside an
  // unasked scope nothing is shown and no scope is marked carried; the answer is Program either
  // way.
  UserPort* port = errors.userPort();
  if (port && !t_unasked)
    port->message(heldUpByAnotherText(), productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
  return Level::Program;
}

// The context comes from the thread's stored state, where report() always clears serverAway, so a
// thrown message is never taken for news of the server.
Level ErrorHandler::throwMessage(int id, const std::string& message) {
  Prepared p = prepareMessage(id, message);
  if (carriedUnasked())
    p.quiet = true;
  return show(p);
}

// Stores the context without its message and serverAway, but prepares with the full context given,
// so this call still fills %Message and counts toward the server's absence.
Level ErrorHandler::report(int id, const Context& context) {
  std::unique_lock lock(m_mutex);
  ThreadState& state = stateLocked();
  state.context = context;
  // The message and the server's absence belong to this call: a later question (a delete's
  // confirmation) must never be taken for news of the server and go unasked.
  state.context.message.clear();
  state.context.serverAway = false;
  Prepared p = prepareLocked(id, context);
  if (carriedUnasked())
    p.quiet = true;
  // Only a message the user sees counts as told; one silenced or without a port tells nothing.
  if (!p.quiet && p.port)
    p.quiet = awayToldLocked(context);
  lock.unlock();
  return show(p);
}

// Like the other setters, this creates the thread's state, which is erased only when popProcedure
// pops the last procedure name.
void ErrorHandler::setFile(std::string file) {
  std::lock_guard lock(m_mutex);
  stateLocked().context.file = std::move(file);
}

void ErrorHandler::setField(std::string fieldPrompt) {
  std::lock_guard lock(m_mutex);
  stateLocked().context.field = std::move(fieldPrompt);
}

void ErrorHandler::setErrorText(std::string text, int code) {
  std::lock_guard lock(m_mutex);
  ThreadState& state = stateLocked();
  state.context.errorText = std::move(text);
  state.context.errorCode = code;
}

ErrorHandler::Context ErrorHandler::context() const {
  std::lock_guard lock(m_mutex);
  const ThreadState* state = findStateLocked();
  return state ? state->context : Context{};
}

void ErrorHandler::pushProcedure(std::string name) {
  std::lock_guard lock(m_mutex);
  stateLocked().procedures.push_back(std::move(name));
}

// A thread with no state or no names is left as it is.
void ErrorHandler::popProcedure() {
  std::lock_guard lock(m_mutex);
  auto it = m_threads.find(std::this_thread::get_id());
  if (it == m_threads.end() || it->second.procedures.empty())
    return;
  it->second.procedures.pop_back();
  // The thread's outermost procedure has ended: forget the thread, so threads that come and go
  // do not pile up state here.
  if (it->second.procedures.empty())
    m_threads.erase(it);
}

// On an empty stack this starts one of a single name, which a later popProcedure pops, forgetting
// the thread's context with it.
void ErrorHandler::setProcedureName(std::string name) {
  std::lock_guard lock(m_mutex);
  ThreadState& state = stateLocked();
  if (state.procedures.empty())
    state.procedures.push_back(std::move(name));
  else
    state.procedures.back() = std::move(name);
}

std::string ErrorHandler::procedureName() const {
  std::lock_guard lock(m_mutex);
  const ThreadState* state = findStateLocked();
  return state && !state->procedures.empty() ? state->procedures.back() : std::string{};
}

MessageText ErrorHandler::message(int id, const std::string& message) const {
  return wording(prepareMessage(id, message));
}

// Silencing is kept for the whole program, not per thread: one set of numbers, so silencing twice
// still takes only one unsilence to undo.
void ErrorHandler::silence(int id) {
  std::lock_guard lock(m_mutex);
  m_silenced.insert(id);
}

void ErrorHandler::unsilence(int id) {
  std::lock_guard lock(m_mutex);
  m_silenced.erase(id);
}

bool ErrorHandler::silenced(int id) const {
  std::lock_guard lock(m_mutex);
  return m_silenced.contains(id);
}

} // namespace ptl
