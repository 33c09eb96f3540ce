/*
 * Sets up the signal handling first, then exits with FrconvMain's status.
 */
#include "frconv.h"
#include "tool_files.h"

int main(int argc, char** argv) {
  fr::tools::RemoveTempFilesOnSignals();
  return fr::tools::FrconvMain(argc, argv);
}
