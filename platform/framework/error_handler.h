#pragma once
// The framework's error handler: a catalogue of numbered messages, shown through a UserPort with
// the file, field and error text of the moment filled in. "Throwing" a message here means showing
// it and returning its level; it never raises a C++ exception.
//
// Texts may hold the placeholders %File, %Field, %Message, %ErrorText, %ErrorCode and %Procedure.
// A "|" in a text starts a new line when shown (the port handles it).
//
// One handler is shared by every window of the program, so the context (file, field, error text
// and the procedure-name stack) is kept per thread: what one window sets never shows up in
// another window's messages. report(id, Context) sets the context and shows the message in one
// call; prefer it to the separate setters.
//
// A data set's server out of reach is told once per user action: while it stays away every read
// and write of the action fails alike, and one message says all there is to say. Further
// messages about it in the same action are carried quietly (each returns its level as if
// nobody were asked) until the user acts again (newAction()) or the program has reached a
// server since it told.

#include "platform/framework/user_port.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ptl {

enum class Level { Benign = 0, User = 1, Program = 2, Fatal = 3, Cancel = 4, Notify = 5 };

// Message numbers of the catalogue.
namespace Msg {
inline constexpr int OpenFailed = 1;
inline constexpr int CreateFailed = 2;
inline constexpr int DuplicateKey = 3;
inline constexpr int AutoIncError = 4;
inline constexpr int GetFailed = 5;
inline constexpr int AddFailed = 6;
inline constexpr int PutFailed = 7;
inline constexpr int TransactionError = 8;
inline constexpr int CloseFailed = 9;
inline constexpr int RecordChanged = 10;
inline constexpr int ConfirmDelete = 11;
inline constexpr int RecordHeld = 12;
inline constexpr int FieldRequired = 13;
inline constexpr int FieldOutOfRange = 14;
inline constexpr int RecordNotFound = 15;
inline constexpr int FieldNotInFile = 18;
inline constexpr int AbortTransaction = 27;
inline constexpr int NoRecords = 28;
inline constexpr int ProcedureNotDefined = 30;
inline constexpr int RestrictDelete = 36;
inline constexpr int RestrictUpdate = 37;
inline constexpr int DeleteError = 39;
inline constexpr int DataSetBusy = 50;
} // namespace Msg

// A message with its placeholders filled in.
struct MessageText {
  std::string title;
  std::string text;
};

class ErrorHandler {
public:
  // One catalogue line. A question (buttons Yes|No, or Retry|Cancel) returns Benign for Yes (or
  // Retry) and Cancel for the other answer when asked; `level` is what every message returns when
  // nobody is asked (no port, or the message is silenced).
  struct Entry {
    int id;
    const char* name; // what its text and title are translated by (textName)
    Level level;
    const char* title;
    const char* text;
    unsigned buttons;
    Button defaultButton;
  };

  // What a message is about. errorCode is the driver's code, shown by %ErrorCode.
  struct Context {
    std::string file;
    std::string field;
    std::string errorText;
    std::string message;
    int errorCode = 0;
    // The failure is the data set's server out of reach (or the connection to it lost).
    bool serverAway = false;
  };

  ErrorHandler() = default;
  ErrorHandler(const ErrorHandler&) = delete;
  ErrorHandler& operator=(const ErrorHandler&) = delete;

  // Where messages are shown; none means nothing is shown and the level is still returned.
  void setUserPort(UserPort* port);
  UserPort* userPort() const;

  // Puts a catalogue text into the user's language before its placeholders are filled: called
  // with the English text and its name (textName, titleName); an empty answer keeps the English.
  // Without one the messages are shown in English.
  using Translate = std::function<std::string(const std::string& english, const std::string& name)>;
  void setTranslator(Translate translate);

  // Words every message of the catalogue once, so that its translator knows them all before one
  // is shown.
  void wordEveryMessage() const;

  // The names under which message `id`'s text and title are translated ("DuplicateKey",
  // "DuplicateKeyTitle").
  static std::string textName(int id);
  static std::string titleName(int id);

  // Shows message `id` with the calling thread's context and `message` as %Message.
  Level throwMessage(int id, const std::string& message = "");
  // Sets the calling thread's context from `context` (all but the message stay set for later
  // messages) and shows message `id`, as one step.
  Level report(int id, const Context& context);

  // The calling thread's context.
  void setFile(std::string file);
  void setField(std::string fieldPrompt);
  void setErrorText(std::string text, int code = 0);
  Context context() const;

  // The calling thread's procedure names, innermost last; %Procedure is the innermost.
  // setProcedureName replaces the innermost name (or starts the stack). When the outermost
  // procedure is popped the thread's context is forgotten with it.
  void pushProcedure(std::string name);
  void popProcedure();
  void setProcedureName(std::string name);
  std::string procedureName() const;

  // Keeps a procedure name on the stack for a scope.
  class ProcedureGuard {
  public:
    ProcedureGuard(ErrorHandler& handler, std::string name) : m_handler(handler) {
      m_handler.pushProcedure(std::move(name));
    }
    ~ProcedureGuard() { m_handler.popProcedure(); }
    ProcedureGuard(const ProcedureGuard&) = delete;
    ProcedureGuard& operator=(const ProcedureGuard&) = delete;

  private:
    ErrorHandler& m_handler;
  };

  // The user acts anew (a key, a click): a server out of reach is told again at its next failure.
  void newAction();

  // What the program does of itself, unasked (a list painting its cells again as a window is
  // uncovered or the focus moves): while one lives on a thread, no message of any handler is
  // shown on that thread, and none counts as told; each returns its level as if nobody were
  // asked. Whoever opened it learns whether a message was carried so, and keeps what it showed.
  class Unasked {
  public:
    Unasked();
    ~Unasked();
    Unasked(const Unasked&) = delete;
    Unasked& operator=(const Unasked&) = delete;
    // Whether a message was carried quietly while this one lived.
    bool carried() const { return m_carried; }

  private:
    friend class ErrorHandler;
    Unasked* m_outer;
    bool m_carried = false;
  };

  // The title and text message `id` would show now, without showing it.
  MessageText message(int id, const std::string& message = "") const;

  // A silenced message is not shown; throwing it just returns its level.
  void silence(int id);
  void unsilence(int id);
  bool silenced(int id) const;

  // The catalogue line of `id`; an unknown number gets a generic "Unknown Error" line.
  static const Entry& entry(int id);
  static std::span<const Entry> catalogue();

  // Fills the placeholders of `text` in one pass: substituted values are not scanned again.
  static std::string substitute(std::string_view text, const Context& context,
                                std::string_view procedure);

private:
  struct ThreadState {
    Context context; // message and serverAway are unused here: they belong to each call
    std::vector<std::string> procedures;
  };

  // A message made ready under the lock, to be worded and shown after it is released (the
  // translator and the port answer in their own time).
  struct Prepared {
    const Entry& entry;
    Context context;
    std::string procedure;
    UserPort* port;
    bool quiet;
    Translate translate;
  };

  ThreadState& stateLocked();
  const ThreadState* findStateLocked() const;
  Prepared prepareLocked(int id, Context context) const;
  // The message `id` in this thread's context, `message` in it, made ready under the lock.
  Prepared prepareMessage(int id, const std::string& message) const;
  // Whether a message of `context` is carried quietly as a server out of reach told already; notes
  // it as told otherwise.
  bool awayToldLocked(const Context& context);
  static MessageText wording(const Prepared& p);
  // Whether the calling thread is in an unasked scope, noting the message carried in it.
  static bool carriedUnasked();
  static Level show(const Prepared& p);

  mutable std::mutex m_mutex;
  UserPort* m_port = nullptr;
  Translate m_translate;
  std::set<int> m_silenced;
  // Whether a server out of reach was told in this action, and how many connections to a server
  // the program had made then: one made since means the server was back meanwhile. Kept for the
  // program, not per thread: a report's worker is part of the action that started it.
  bool m_awayTold = false;
  std::uint64_t m_awayToldAt = 0;
  std::unordered_map<std::thread::id, ThreadState> m_threads;
};

} // namespace ptl
