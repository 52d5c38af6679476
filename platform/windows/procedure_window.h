#pragma once
// A window procedure: takes its request from the session when it starts, leaves its response there
// when it ends, keeps its position and size under its procedure name, and is translated when it
// opens. Called by another window it runs modal to its caller; started from the menu it lives in
// the main frame's workspace.

#include "platform/base/attempt.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"

#include <QDialog>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMdiArea;
class QShortcut;

namespace ptl {

struct WindowIdentity {
  std::string procedure; // mixed case: the INI section and the translator's name
  std::string caption;   // the window's title
  std::string structure = "QuickWindow";
  std::string application = "PTL05";
  std::string helpTopic;
  // Most windows are translated when they open; a few are not.
  bool translated = true;
};

class ProcedureWindow : public QDialog {
  Q_OBJECT

public:
  ProcedureWindow(Session& session, WindowIdentity identity, QWidget* parent = nullptr);
  ~ProcedureWindow() override;

  Session& session() { return m_session; }
  const WindowIdentity& identity() const { return m_identity; }
  BYTE request() const { return m_request; }
  // Whether the window may write: not when it views, nor when it was started for choosing only
  // (a user who may not run it chooses a record in it and changes none).
  bool writes() const { return m_request != ViewRecord && !m_chooseOnly; }
  BYTE response() const { return m_response; }
  void setResponse(BYTE response) { m_response = response; }

  // Runs the window modal to its caller and returns its response (also left in the session).
  BYTE run();
  // Opens the window in the workspace of the main frame, without waiting: it comes to the front
  // with the focus on its first control.
  void open(QMdiArea* workspace);

  // Ends the window with a response.
  void finish(BYTE response);

  // The title once the window is translated: `value` (a number, a name) follows the title as the
  // translator gives it, after a space. Asked for before the window opens, it waits for that.
  void setTitleValue(const std::string& value);
  // A title the window shows in one of its modes instead of its designed one ("Edit ..." for
  // "Insert ..."), already in the user's language (translatedText); a title value follows it.
  void setModeTitle(const std::string& title);
  // A text the window shows only at times, in the user's language: translated as a text of its
  // own under `name`, with the window's procedure and application. A window asks for such texts
  // whenever it opens, shown or not, so that the translator knows them all.
  std::string translatedText(const std::string& text, const std::string& name) const;

protected:
  // Builds the window's controls and opens its files; false ends the window at once.
  virtual bool init() { return true; }
  // Closes what init opened.
  virtual void kill() {}

  // Opens files the window reads (its look-ups, the files of its postings); they are closed when
  // the window ends, after kill(). One that cannot be opened fails it quietly (its manager reports
  // that), and init() should end the window.
  Attempt openFiles(std::initializer_list<FileManager*> files);
  // Every file asked for so far is open.
  bool filesOpen() const;
  // Opens the files the window only looks codes up in, as many as can be opened: one that cannot
  // leaves its descriptions blank. They are closed when the window ends, after kill().
  void openLookUps(const std::vector<FileManager*>& files);

  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;
  // Enter in a code entry is the code's (chosen or checked there): it presses no default button.
  void keyPressEvent(QKeyEvent* event) override;

  // The width the window opens at when the user has given it none, once it holds its texts in the
  // user's language and font (a list as wide as its columns); never more than the screen or the
  // workspace has room for, and always enough for its title.
  virtual int defaultWidth() const { return width(); }
  // Where the keys typed while the window opened as a selection go once it shows (a list, for its
  // locator); by default the control that has the focus.
  virtual QWidget* keysTarget() { return focusWidget() ? focusWidget() : this; }
  // Called by run() once the window is built and translated, before it shows: a window whose work
  // may end before it is worth showing does it here, and ends with finish() without ever showing.
  virtual void opened() {}
  // Shows a window run() has not shown yet (from opened()), modal, where it was left.
  void showWhileOpening();

private:
  bool start();
  void end();
  void restorePlace();
  // The default size, widened to the window's texts.
  void widenToTexts();
  // The width the window's controls take whole where they scroll (larger than the screen at the
  // user's font): their page's width beside its scroll bar, which the window's least size no
  // longer holds. 0 where they do not scroll.
  int contentsWidth() const;
  void storePlace();
  void showTitle();

  Session& m_session;
  WindowIdentity m_identity;
  BYTE m_request = 0;
  bool m_chooseOnly = false;
  BYTE m_response = 0;
  bool m_started = false;
  bool m_ended = false;
  bool m_shown = false;
  bool m_translated = false;
  // The title as designed or translated, the title of the window's mode and the value after it.
  QString m_title;
  std::string m_modeTitle;
  std::optional<std::string> m_titleValue;
  // The window file its place was read from: it is written back there, even when the program's
  // window file has changed meanwhile (a data set was chosen while it was open).
  std::string m_placeFile;
  QShortcut* m_closeKey = nullptr;
  std::vector<std::unique_ptr<OpenFiles>> m_files;
  std::vector<FileManager*> m_lookUps;
};

} // namespace ptl
