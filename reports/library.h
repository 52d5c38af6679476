#pragma once
// The reports library's start and end, and its procedures by name.

namespace ptl {

class ErrorHandler;
class IniManager;
class LibraryState;
class Services;

// At load: the library's own error handler and settings on "./PTL02.INI" are active, its report
// procedures are known by name, and the sessions handed `services` run reports for the user (the
// progress window, "No Records", the preview). Writes "plt02" as the application's name, which
// the main program overwrites with its own.
void loadReportsLibrary(Services& services);
ErrorHandler* reportsErrorHandler();
IniManager* reportsIniManager();
// The library's once-only state (its INIT and KILL, its own error handler and settings), for
// the reset between tests (testing/library_reset.h) only.
LibraryState& reportsLibraryState();

// Once only: adopts the caller's objects where given, then starts the data, transactions and
// master-files libraries with the same arguments (a null stays null).
void PTL02_INIT(ErrorHandler* errors, IniManager* ini);
// Once only, whether or not INIT ran: ends the data, transactions and master-files libraries.
void PTL02_KILL();

} // namespace ptl
