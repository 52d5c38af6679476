#pragma once
// The data library's start and stop: its once-only INIT and KILL entries, and the active error
// handler and settings manager the library's procedures use.

namespace ptl {

class ErrorHandler;
class IniManager;
class LibraryState;

// Called once by the program when the library is loaded (tests call it too): makes the library's
// own error handler and its settings manager on "./PTL01.INI" the active ones, and names the
// application.
void loadLibrary();

// The error handler and settings manager the library's procedures use now.
ErrorHandler* activeErrorHandler();
IniManager* activeIniManager();

// The library's first call: adopts each handler given (null keeps the current one) and points the
// file managers at the active error handler. Later calls do nothing.
void PTL01_INIT(ErrorHandler* errors, IniManager* ini);
// The library's last call: ends the translator. Only the first call acts, whether or not INIT
// ran.
void PTL01_KILL();

// The library's once-only state (its INIT and KILL, its own error handler and settings), for the
// reset between tests (testing/library_reset.h) only.
LibraryState& dataLibraryState();
// Puts the application's name in the variables, as loadLibrary() does; the reset between tests
// calls it again after it has cleared them.
void nameTheApplication();

} // namespace ptl
