#pragma once
// What choosing a data set needs of the program around it.

#include "platform/base/folder_place.h"
#include "platform/base/process.h"

#include <functional>
#include <string>

namespace ptl {

class ErrorHandler;
class ProcedureRegistry;
class UserPort;

struct DataSetServices {
  std::string programDir; // the settings files and the register of data sets
  // The folder of the program file, whatever the folder it was started from: the integrity
  // checker lies beside it.
  std::string programFileDir;
  UserPort* port = nullptr;
  ErrorHandler* errors = nullptr;
  ProcedureRegistry* registry = nullptr; // where the data upgrades are found by name
  // Runs the integrity checker and waits until it ends. Unset: runAndWait.
  std::function<RunResult(const std::string& program, const std::string& workingDir)> runChecker;
  // Starts the backup program on the data set in `setFolder` (handed to it, and its working
  // folder) without waiting for it. Unset: startDetached.
  std::function<RunResult(const std::string& program, const std::string& setFolder)> startBackup;
  // Whether the logged-in user may start the backup program (telling the user when not), asked
  // before a restore is offered. Unset: no right is asked.
  std::function<bool()> mayStartBackup;
  // Tells whether a set's folder lies on a network file system, and whether it can be written.
  // Unset: the file system is asked.
  FolderProbe probeFolder;
  // Asked before a set other than the open one is recorded: closes the windows that work on the
  // open set, as if the user closed each. False when one stayed open (the user kept what was typed
  // in it): the open set stays chosen. Unset: no window is open.
  std::function<bool()> closeWindows;
  // Told the chosen set's folder once the choice is recorded.
  std::function<void(const std::string& folder)> chosen;
};

// The program's services, set when the frame opens (app/program_services.cpp).
DataSetServices& dataSetServices();

} // namespace ptl
