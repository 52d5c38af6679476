#pragma once
// A program started as the user starts it, in a fresh folder, with the test's own services and
// an access prompter of the test's choosing; the frame is the test's to open.

#include "app/main_frame.h"
#include "app/program.h"
#include "app/program_services.h"
#include "app/translator_hooks.h"
#include "data/testing/library_reset.h"
#include "masters/testing/library_reset.h"
#include "platform/access/access_control.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace ptl::test {

template <class Prompter> class StartedProgramTest : public ::testing::Test {
protected:
  explicit StartedProgramTest(const char* dirName) : dir(dirName) {}

  // Starts the program from `prog`, as on the computer YARD-PC by the user anna, its program
  // file lying in `programFileDir`.
  void startProgram(const std::filesystem::path& programFileDir) {
    resetForTests();
    resetMastersLibraryForTests();
    loadMainProgram(services);
    translator() = Translator{};
    std::filesystem::create_directories(prog);
    std::filesystem::create_directories(programFileDir);
    access.setProgramDir(prog.string());
    access.setPrompter(&prompter);
    env.currentDir = prog.string();
    env.programFileDir = programFileDir.string();
    env.computerName = "YARD-PC";
    env.userName = "anna";
    env.accessPath = prog.string();
    program = std::make_unique<Program>(env, &port, access, LibraryEntries::standard(), &services);
    program->startUp();
  }
  void TearDown() override {
    frame.reset();
    program->shutDown();
    program.reset();
    access.setPrompter(nullptr);
    translator() = Translator{};
    resetForTests();
    resetMastersLibraryForTests();
  }

  TempDir dir;
  std::filesystem::path prog = dir / "prog"; // where the program was started: its settings files
  StartEnvironment env;
  // The test's own program services, handed to the program.
  Services services;
  ScriptedUserPort port;
  AccessControl access;
  Prompter prompter;
  std::unique_ptr<Program> program;
  std::unique_ptr<MainFrame> frame;
};

} // namespace ptl::test
