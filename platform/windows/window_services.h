#pragma once
// What every window asks of the program around it: the translator, the user's window font, where
// window positions are kept and which error handler names the procedure (the user's language is
// platform/base/user_language.h). The program (and tests)
// set these once; a window works without them.

#include <functional>
#include <string>

class QWidget;

namespace ptl {

class ErrorHandler;
class IniManager;

struct WindowServices {
  // Translates a window that has just opened (structure, procedure and application names).
  std::function<void(QWidget* window, const std::string& structure, const std::string& procedure,
                     const std::string& application)>
      translate;
  // Translates a text a window shows only at times (a title for one of its modes, a dialog's
  // caption), kept under `name` with the window's procedure and application names.
  std::function<std::string(const std::string& text, const std::string& name,
                            const std::string& procedure, const std::string& application)>
      translateText;
  // Applies the user's window font.
  std::function<void(QWidget* window)> applyFont;
  // Where window positions are kept, and the handler whose procedure-name stack names the window.
  std::function<IniManager*()> iniManager;
  std::function<ErrorHandler*()> errorHandler;
};

WindowServices& windowServices();

// `text` in the user's language through translateText, or `text` itself without it.
std::string windowText(const std::string& text, const std::string& name,
                       const std::string& procedure, const std::string& application);

} // namespace ptl
