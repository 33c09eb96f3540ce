// frconv's command line as a function: the program's main, the Windows build and the web
// page all run their commands through it, one call per command line.
#pragma once

namespace fr::tools {

// Runs one frconv command line (argv[0] the program's name) and returns its exit status.
// Nothing it sets survives the call, so it may be called again and again in one process.
int FrconvMain(int argc, char** argv);

}  // namespace fr::tools
