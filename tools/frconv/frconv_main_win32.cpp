#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "frconv.h"

// Wildcards in the arguments are expanded by the C run-time before main, as the console
// programs of Windows expand them (frconv.exe encode *.png).
int _dowildcard = -1;

int main(int argc, char** argv) {
  // Pictures go through the standard streams as they are, never with \n made \r\n.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  return fr::tools::FrconvMain(argc, argv);
}
