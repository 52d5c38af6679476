#pragma once
// The update form: one record of one data file in entry fields, check boxes, option groups and
// drop lists, each bound to a field of the file's record buffer. Insert, change and view show the
// form; a delete is carried out without it, after the framework's confirmation. OK takes the
// controls into the record, runs the file's field checks and writes through the relation manager;
// Cancel leaves the file and the record buffer as they were.
//
// A window builds its form by binding controls (before run() or open()); the form fills them when
// it starts, from the primed record (insert) or the caller's current record (change, view).

#include "platform/base/picture.h"
#include "platform/windows/procedure_window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ptl {

// An entry of an option group or a drop list: its text and the field value it stands for, as
// plain text ("M", "2", "12.50").
struct Choice {
  std::string text;
  std::string value;
};

class UpdateForm : public ProcedureWindow {
  Q_OBJECT

public:
  UpdateForm(Session& session, WindowIdentity identity, FileManager& file,
             QWidget* parent = nullptr);
  ~UpdateForm() override;

  FileManager& file() { return m_file; }
  // The record as the form opened it (for a change, the caller's current record), for a posting
  // that writes the form's values to see that the stored record is still so. Empty until the form
  // has opened.
  const std::vector<char>& recordAsOpened() const { return m_saved.buffer; }

  // Runs the form for the session's request and returns the response (also left in the session).
  // A delete request asks for confirmation and deletes without showing the form.
  BYTE run();

  // ---- controls bound to fields (numbered from 0, as in the file's descriptor) ----
  // Every control's object name is its control name ("?A01:AnimalCode"). An empty picture is the
  // field's own.
  // An entry on a field of the record: shown through its picture, read back through it when left.
  QLineEdit* bindEntry(const std::string& control, int field, const std::string& picture = {});
  // A read-only text showing a field of any record buffer (a description fetched by a look-up).
  QLabel* bindDisplay(const std::string& control, FileManager& file, int field,
                      const std::string& picture = {});
  // A check box: ticked when the field holds `on`; ticking stores `on`, clearing stores `off`.
  QCheckBox* bindCheck(const std::string& control, int field, const std::string& text,
                       const std::string& on = "1", const std::string& off = "0");
  // Radio buttons (named control + ":Radio1", ":Radio2", ...), each for one value of the field.
  QGroupBox* bindOptions(const std::string& control, int field, const std::string& title,
                         std::vector<Choice> choices);
  QComboBox* bindDropList(const std::string& control, int field, std::vector<Choice> choices);
  // An editable drop list takes a typed text only when it names one of its entries (in any
  // case); any other text is refused with this message ("%1" stands for the typed text) and the
  // field keeps its value. By default the message is English, under the product's title.
  void setUnlistedMessage(QComboBox* list, std::string text, std::string caption);

  // ---- layout ----
  // The rows of the form, top to bottom; the default place of addRow().
  QFormLayout* formLayout() const { return m_rows; }
  // A titled group below what the form holds so far, for rows of its own.
  QFormLayout* addGroup(const std::string& title);
  // A prompt (named after the control, with ":Prompt") and the control, with an optional control
  // beside it (a code's description).
  QLabel* addRow(const std::string& prompt, QWidget* control, QWidget* beside = nullptr,
                 QFormLayout* into = nullptr);
  // bindEntry and addRow in one.
  QLineEdit* addEntry(const std::string& prompt, const std::string& control, int field,
                      const std::string& picture = {}, const std::string& tip = {},
                      QFormLayout* into = nullptr);

  // ---- description look-ups ----
  // When the form opens and whenever the field `codeField` of the record changes (any change when
  // it is -1), `fillKey` puts the code into `file`'s buffer and the record is fetched by `key`; a
  // code without a record clears the buffer, so its description shows blank. Look-ups run in the
  // order they were added, so one may use what an earlier one fetched.
  void addLookup(FileManager& file, int key, int codeField, std::function<void()> fillKey);

  // ---- field history ----
  // Ctrl+' in an entry puts back the value its field had in the last record this form saved in
  // this session. Every entry is a history field unless the form or the entry says otherwise.
  void setHistoryFields(bool on) { m_historyFields = on; }
  void setHistoryField(QWidget* control, bool on);

  // Fetches the look-ups again and shows every field's value in its control.
  void reset();
  // Shows every field's value in its control (after the window's code changed the record);
  // an entry keeps text the user typed that the form has not yet taken.
  void refresh();

  // The record's own rules, run by OK after the field checks and before anything is written:
  // why the record cannot be saved, in the user's language, or nothing. A refusal is told under
  // the window's title and the form stays open, on the control of `field` (-1: where it was).
  // Each call adds a rule; they run in the order added and the first refusal is told.
  using RecordCheck = std::function<std::optional<std::string>(const void* record)>;
  void checkRecord(RecordCheck check, int field = -1) {
    m_recordChecks.push_back({std::move(check), field});
  }

  QPushButton* okButton() const { return m_ok; }
  QPushButton* cancelButton() const { return m_cancel; }

  // The buttons' actions (public for tests and the frame's toolbar).
  void completeForm();
  void cancelForm();

protected:
  bool init() override;
  void kill() override;
  void accept() override { completeForm(); }
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // A new record has been primed (its number, if any, already held): the window's own defaults.
  virtual void primed() {}
  // The form is ready on the record it inserts, changes or shows (never for a delete, which runs
  // unseen): the window's own start, last in init(). False ends the form.
  virtual bool formReady() { return true; }
  // A control's value went into its field; the form fetches the look-ups and refreshes next.
  virtual void fieldAccepted(int /*field*/) {}
  // The name of the field a control holds, as the form shows it, for the messages that refuse
  // its value: by default its prompt (fieldName).
  virtual std::string nameOfField(const QWidget* control) const;

  // A check of the window's own, run before the file's own field checks for as long as the form
  // is open (OK runs them field by field, numbered from 1): any level but Benign refuses the field
  // and keeps the form open. Set from init(); the file has only its own checks again once the form
  // ends.
  using FieldCheck = std::function<Level(FileManager& file, int field, bool handleErrors)>;
  void checkFieldsFirst(FieldCheck check);

  // The whole numbers the number entry `entry` takes, fewer than its field holds: a number
  // outside them is refused as one the field cannot hold, naming these limits.
  void limitNumber(QLineEdit* entry, std::int64_t low, std::int64_t high);

private:
  enum class Kind { Entry, Display, Check, Options, DropList };
  struct Binding;
  struct Lookup;

  Binding& addBinding(Kind kind, FileManager& file, int field, const std::string& picture,
                      QWidget* widget);
  Binding* bindingOf(const QWidget* widget);
  void show(Binding& b);
  // Takes a control's value into its field; false when the text is not a value of the field.
  bool take(Binding& b);
  // An entry whose field already holds what it shows, so that OK does not read it back: one the
  // user cannot type into (off or read-only), or a number, date or time entry still showing the
  // form's own text for its field. Such a text may be a figure the form worked out, cut to its
  // picture or rounded to its places, which would not read back as the field's value.
  bool holdsWhatItShows(const Binding& b) const;
  void userChanged(Binding& b);
  // A control's text is not a value of its field: a date entry says which form it reads and a
  // number entry which numbers its field takes, and gets the focus; any other control beeps, and
  // gets the focus when OK was pressed.
  void refuse(Binding& b, bool onOk);
  void changed(Binding& b);
  void runLookups(int changedField);
  void focusOn(Binding& b);
  void putBackHistory(Binding& b);
  BYTE removeRecord();
  void release();
  void dropFieldCheck();

  FileManager& m_file;
  std::vector<std::unique_ptr<Binding>> m_bindings;
  std::vector<std::unique_ptr<Lookup>> m_lookups;
  bool m_historyFields = true;

  QVBoxLayout* m_content = nullptr;
  QFormLayout* m_rows = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;

  // What the form changed, to be given back when it ends without saving.
  FileManager::State m_saved;
  bool m_opened = false;
  bool m_primed = false;
  bool m_written = false;
  bool m_done = false;
  bool m_released = false;
  // The file's own field checks while checkFieldsFirst() stands in front of them.
  FieldCheck m_fileChecks;
  bool m_checking = false;
  struct RecordRule {
    RecordCheck check;
    int field;
  };
  std::vector<RecordRule> m_recordChecks;
};

} // namespace ptl
