#pragma once
// The program's entry: the application object, start-up, the frame until it closes, shut-down.

#include "app/program.h"

#include <string>
#include <vector>

class QWidget;

namespace ptl {

class ProcedureRegistry;
class Services;

// The environment of the running process.
StartEnvironment currentEnvironment();

// The "ASK" pop-up: 1 "Save Text for translation", 2 "Translate Text", 0 closed without a choice.
int askTranslationMode(QWidget* parent = nullptr);

// The style kit's look: the style file's section of the loaded style may name a widget style
// ("Style") and a style sheet in the graphics folder ("StyleSheet").
void applyStyleKit();

// Every procedure name the rights editor offers: the frame, its menu's procedures and the
// procedures the libraries registered in `registry`.
std::vector<std::string> procedureNames(const ProcedureRegistry& registry);

int runProgram(int argc, char** argv);

} // namespace ptl
