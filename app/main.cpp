// The main program: started by the user for daily work, it takes no arguments.
#include "app/app_entry.h"

int main(int argc, char** argv) {
  return ptl::runProgram(argc, argv);
}
