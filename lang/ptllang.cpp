// ptllang capture <folder>: opens every translated window offscreen in English, and writes the
// language file's sources in <folder> ("<application>.lang") anew from what the windows show.
// Each text keeps its translations while its English is unchanged; new or changed texts come
// out with the English alone, for a translator to complete. The messages the code asks for by
// their English (userText) are checked against lang/messages.txt and listed the same way. Run it
// after changing a window or a message, then translate what it reports and review the difference
// like code.
#include "app/shipped_data.h"
#include "lang/message_check.h"
#include "lang/window_walk.h"
#include "platform/base/replacing_file.h"
#include "platform/base/store_files.h"
#include "ui/language_source.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ptl;

namespace {

const std::map<std::string, std::string> kLibraries = {
    {"PTLAPP", "the main program: its frame and menus and its windows"},
    {"PTL01", "the data library: the calendar"},
    {"PTL02", "the reports library"},
    {"PTL05", "the master-files library"},
    {"PTL08", "the transactions library"},
    {"PTLBACK", "the backup program"},
};

std::vector<std::string> header(const std::string& application) {
  auto it = kLibraries.find(application);
  return {
      "The texts of " + (it == kLibraries.end() ? application : it->second) + " (" + application +
          "),",
      "in English | Afrikaans. Written by \"ptllang capture\"; the Afrikaans is kept by hand.",
      "",
      "[<procedure> <structure>] starts a window; \"<number> <type> <object name>\" is one of its",
      "controls, numbered as the translator walks the window; under it, its texts:",
      "  text = <English> | <Afrikaans>     (also \"message\", the status-bar text, and \"tip\")",
      "  text : <as shown>                  a text the window sets itself, never translated",
      "A list's text holds its column headers: ~Code~Description~.",
  };
}

std::string readFile(const fs::path& path) {
  GatedRead read = readThroughGate(path.string());
  return read.bytes ? std::move(*read.bytes) : std::string();
}

// A source written whole or not at all; false, saying why, when it could not be.
bool writeFile(const fs::path& path, const std::string& text) {
  ReplacingFile out(path.string());
  Attempt done = out.create();
  if (done)
    done = out.write(text);
  if (done)
    done = out.commit();
  if (!done)
    std::cerr << path.string() << ": " << done.failure << "\n";
  return done.ok;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

int capture(const fs::path& folder) {
  // What the sources hold now, by application, procedure and structure.
  std::map<std::string, SourceStructure> earlier;
  for (const auto& [application, what] : kLibraries) {
    (void)what;
    const fs::path file = folder / (application + ".lang");
    LanguageSource s = parseLanguageSource(readFile(file), application);
    for (const std::string& e : s.errors)
      std::cerr << file.string() << " " << e << "\n";
    for (SourceStructure& st : s.structures)
      earlier[upper(application + " " + st.procedure + " " + st.structure)] = std::move(st);
  }

  const fs::path prog = fs::temp_directory_path() / ("ptllang-" + std::to_string(getpid()));
  fs::remove_all(prog);
  WalkSettings settings;
  settings.programDir = prog;
  settings.language = 1;
  settings.shippedData = folder.string();
  WindowWalk walk(settings);
  walk.run();
  fs::remove_all(prog);

  std::map<std::string, std::vector<SourceStructure>> byApplication;
  int gaps = 0;
  for (const WalkedWindow& w : walk.windows()) {
    SourceStructure captured;
    if (w.single) {
      captured.application = w.application;
      captured.procedure = w.procedure;
      captured.structure = w.structure;
      captured.single = true;
      captured.singleText.texts = {w.text};
    } else {
      captured = capturedStructure(w.application, w.procedure, w.structure, w.controls, w.names);
    }
    const std::string k = upper(w.application + " " + w.procedure + " " + w.structure);
    if (auto it = earlier.find(k); it != earlier.end()) {
      captured = mergeSource(std::move(captured), it->second);
      earlier.erase(it);
    }
    for (const std::string& g : untranslatedParts(captured, 2)) {
      std::cout << "to translate: " << g << "\n";
      ++gaps;
    }
    byApplication[w.application].push_back(std::move(captured));
  }
  for (const auto& [k, st] : earlier)
    std::cout << "no longer found: " << st.application << " [" << st.procedure << " "
              << st.structure << "]\n";
  for (const std::string& p : walk.problems())
    std::cout << "problem: " << p << "\n";

  for (auto& [application, structures] : byApplication) {
    std::sort(structures.begin(), structures.end(), [](const auto& a, const auto& b) {
      return upper(a.procedure + " " + a.structure) < upper(b.procedure + " " + b.structure);
    });
    if (!writeFile(folder / (application + ".lang"),
                   formatLanguageSource(structures, header(application))))
      return 1;
    std::cout << application << ": " << structures.size() << " structures\n";
  }
  // The messages the code asks for by their English, against lang/messages.txt beside the
  // sources (the folder of the sources is the source tree's lang/).
  fs::path sources = fs::absolute(folder).lexically_normal();
  if (!sources.has_filename())
    sources = sources.parent_path();
  for (const std::string& g : messageGaps(sources.parent_path().string())) {
    std::cout << "to translate: message " << g << "\n";
    ++gaps;
  }
  std::cout << gaps << " texts to translate\n";
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3 || std::string(argv[1]) != "capture") {
    std::cerr << "usage: ptllang capture <folder of the language sources>\n";
    return 2;
  }
  return capture(argv[2]);
}
