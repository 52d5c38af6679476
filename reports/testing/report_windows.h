#pragma once
// For tests: what the report windows need, for as long as the object lives: the settings file
// and the error handler they find, and the masters', transactions' and reports' libraries loaded
// into the program's services as the program loads them, forgotten again at the end.

#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/services.h"
#include "platform/windows/window_services.h"
#include "reports/library.h"
#include "reports/testing/library_reset.h"
#include "transactions/library.h"
#include "transactions/testing/library_reset.h"

#include <memory>
#include <string>

namespace ptl::test {

class ReportWindows {
public:
  ReportWindows(const std::string& iniFile, ErrorHandler& errors, Services& services)
      : m_ini(std::make_unique<IniManager>(iniFile)) {
    windowServices().iniManager = [this] { return m_ini.get(); };
    windowServices().errorHandler = [&errors] { return &errors; };
    loadMastersLibrary(services);
    loadTransactionsLibrary(services);
    loadReportsLibrary(services);
  }
  ~ReportWindows() {
    windowServices() = {};
    resetReportsLibraryForTests();
    resetTransactionsLibraryForTests();
    resetMastersLibraryForTests();
  }
  ReportWindows(const ReportWindows&) = delete;
  ReportWindows& operator=(const ReportWindows&) = delete;

private:
  std::unique_ptr<IniManager> m_ini;
};

} // namespace ptl::test
