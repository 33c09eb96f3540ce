#include "sstp_listener.h"

#include "frconv_report.h"

namespace fr::tools {

// The mascot stand-in listens with POSIX sockets; frconv.exe has none to offer.
int RunListener(const ListenOptions&, FILE*) {
  Print(stderr, "frconv: " + Said("listen is not available on Windows") + "\n", true);
  return 1;
}

}  // namespace fr::tools
