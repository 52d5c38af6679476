#include "app/program_services.h"

#include "app/translator_hooks.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_services.h"
#include "ui/language_file.h"
#include "ui/translator.h"
#include "ui/translator_windows.h"

namespace ptl {

void connectTranslator() {
  // The translator's own messages (missing definitions and the like) are real message boxes.
  static QtUserPort port;
  TranslatorHooks& h = translator().hooks;
  h.init = [](const std::string& folder, const std::string& prefix, BYTE mode, SHORT language,
              bool warnStructure, bool warnDefinition) {
    PROTAALCLASS().INIT(folder, prefix, mode, language, warnStructure, warnDefinition);
  };
  h.kill = [] { PROTAALCLASS().KILL(); };
  h.setLanguage = [](SHORT language) { PROTAALCLASS().STELTAAL(language); };
  h.setMode = [](BYTE mode) { PROTAALCLASS().SETTAALMODE(mode); };
  h.mode = [] { return PROTAALCLASS().GETTAALMODE(); };
  h.language = [] { return PROTAALCLASS().GETTAALNO(); };
  h.languages = [] {
    std::vector<std::string> list;
    PROTAALCLASS().GETTAALLYS(list);
    return list;
  };
  h.translateString = [](const std::string& text, const std::string& name,
                         const std::string& procedure, const std::string& application,
                         SHORT language) {
    return PROTAALCLASS().VERTAALSTRING(text, name, procedure, application, language);
  };
  h.translateWindow = [](QWidget* window, const std::string& structure,
                         const std::string& procedure, const std::string& application,
                         int lastControl, SHORT language) {
    QtWindowControls controls(window);
    PROTAALCLASS().VERTAALSTRUKTUUR(controls, structure, procedure, application,
                                    lastControl == 0 ? controls.lastControl() : lastControl,
                                    language);
  };
  // Every window is translated when it opens.
  windowServices().translate = translateOpenedWindow;
  windowServices().translateText = [](const std::string& text, const std::string& name,
                                      const std::string& procedure,
                                      const std::string& application) {
    return translator().translateString(text, name, procedure, application, 0);
  };
  LanguageFile::instance().setUserPort(&port);
}

} // namespace ptl
