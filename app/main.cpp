// The main program: started by the user for daily work, it takes no arguments.
#include "app/app_entry.h"
#include "app/program_services.h"

int main(int argc, char** argv) {
  ptl::connectTranslator();
  return ptl::runProgram(argc, argv);
}
