#include "platform/framework/procedure_registry.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/library.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

// What the browse window finds registered comes from the library's load alone: every control and
// Tools menu entry has its tool and the guard is known by name before any browse opens, and a
// second load leaves it all as it was.
TEST(TableBrowserLibrary, LoadingRegistersTheGuardAndEveryToolBeforeAnyBrowseOpens) {
  const char* const tools[] = {"?FIND",
                               "?FILTER",
                               "?RESET",
                               "?EXPORTBUTTON",
                               "?SORTBUTTON",
                               "?OPENBUTTON",
                               "?RELATEDBUTTON",
                               "?PGDNBUTTON",
                               "Hide columns",
                               "Reset column width",
                               "Mass update - Basic",
                               "Mass update - Extended",
                               "Build keys",
                               "Global settings"};
  for (int load = 1; load <= 2; ++load) {
    ProcedureRegistry registry;
    Services services;
    loadTableBrowserLibrary(registry, services);
    EXPECT_TRUE(registry.has("CHECKPASSWORD")) << "load " << load;
    for (const char* tool : tools)
      EXPECT_TRUE(services.get<BrowseTools>().has(tool)) << tool << ", load " << load;
  }
}

} // namespace
