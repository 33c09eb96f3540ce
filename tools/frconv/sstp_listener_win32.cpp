#include "sstp_listener.h"

namespace fr::tools {

// The mascot stand-in listens with POSIX sockets; frconv.exe has none to offer.
int RunListener(const ListenOptions&, FILE*) {
  std::fprintf(stderr, "frconv: listen is not available on Windows\n");
  return 1;
}

}  // namespace fr::tools
