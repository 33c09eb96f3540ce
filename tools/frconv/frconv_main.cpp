#include "frconv.h"

int main(int argc, char** argv) { return fr::tools::FrconvMain(argc, argv); }
