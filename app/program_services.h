#pragma once
// The main program's services: every process-wide hook through which the platform, the libraries
// and the windows call up into the program is set in program_services.cpp, which lists each with
// who answers it. The program's start calls these in its order; nothing else sets them (tests
// set their own).

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace ptl {

class AccessControl;
class ProcedureRegistry;
class Program;
class QtAccessPrompter;
class Services;

// Loading: the libraries are loaded, each connecting in `services` what it answers, and the main
// program's own procedures and windows are known by name.
void loadMainProgram(Services& services);

// Before anything else: the translator's calls reach the language file, and every window is
// translated when it opens.
void connectTranslator();

// The access component's log-in and rights windows answer it while this lives; the rights
// editor offers the procedures of `services`.
class AccessWindowsConnection {
public:
  AccessWindowsConnection(AccessControl& access, const Services& services);
  ~AccessWindowsConnection();
  AccessWindowsConnection(const AccessWindowsConnection&) = delete;
  AccessWindowsConnection& operator=(const AccessWindowsConnection&) = delete;

private:
  AccessControl& m_access;
  std::unique_ptr<QtAccessPrompter> m_prompter;
};

// Start-up, once the access component is set up: the windows of every library keep their places
// in the program's INI manager, name their procedure in its error handler and are translated and
// given the user's font; the table browser checks the program's access component.
void connectStartedProgram(Program& program);
// Shut-down: what connectStartedProgram connected to the program's own objects is let go.
void disconnectStartedProgram(Program& program);

// The frame, once built: the data sets window's services (the program's folders, port, error
// handler and `registry`, and `closeSetWindows`, which closes the windows of the set chosen
// before another is chosen) and the help, whose viewer belongs to `frame`.
void connectFrame(QWidget* frame, Program& program, ProcedureRegistry& registry,
                  std::function<std::string()> helpFile, std::function<bool()> closeSetWindows);

} // namespace ptl
