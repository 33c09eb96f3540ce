// frconv against hostile inputs, destinations and interruptions, run as a user runs it: each
// case checks the exit, the message, the child's peak memory and every file in its folder
// afterwards (inputs byte for byte, destinations old or new, modes, links, no temporary file).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <zlib.h>

#include "bmp_codec.h"
#include "png_codec.h"
#include "test_support.h"
#include "tool_support.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory makes peak memory and address-space limits meaningless.
constexpr bool MEMORY_MEASURABLE = false;
#else
// Two checks hang on this: rows with an address-space limit are skipped when it is false, and the
// peak of each table run is compared with the bound only when it is true.
constexpr bool MEMORY_MEASURABLE = true;
#endif

namespace fr::tooltest {
namespace {


// 65536 KB, in the unit Linux uses for ru_maxrss. It is twice the input cap of 33554432 bytes, so
// a run that held a full-size input twice over would already break it.
constexpr long PEAK_MEMORY_LIMIT_KB = 64 * 1024;
// Reap counts this from its own start, kills a child that outlasts it and marks it hung, so a
// blocked open fails one test instead of stopping the suite.
constexpr double HANG_SECONDS = 30;
// 262144000 bytes. Two rows of the table quote that number in their expected messages, so they
// change with it. The cast comes before the shift so that the arithmetic is done in off_t.
constexpr off_t HUGE_FILE = off_t{250} << 20;

// What Reap learned about a finished run. One of `status` and `signal` carries the result: after
// an exit the signal stays 0, after a fatal signal the status stays -1, which matches no status a
// row expects.
struct Child {
  bool exited = false;
  int status = -1;  // the exit status when `exited`
  int signal = 0;   // the signal that ended it otherwise
  bool hung = false;
  std::string out, err;
  long peakKb = 0;  // ru_maxrss of the child
};

// The rows fill this by position, as in {022, 0, "/dev/null", "/dev/full"}, so the order of the
// fields is part of the table and a new field belongs at the end.
struct Limits {
  mode_t umask = 022;
  // The limit is set before the exec and so covers loading the program as well as its work. Rows
  // that set it are left out of the Japanese run.
  rlim_t addressSpace = 0;  // bytes, 0 for none
  std::string standardInput = "/dev/null";  // relative: a file of the case's folder
  // Opened before the change into the case's folder and not joined with it, so it has to be an
  // absolute path. With it set, no "out" log is made and Child::out stays empty.
  std::string standardOutput;               // empty: kept for the check; else this file
  rlim_t fileSize = 0;                      // RLIMIT_FSIZE in bytes, 0 for none
};

// The bytes go in by range, so zero bytes in a picture do not end the string and two files compare
// whole with ==.
std::string Slurp(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Starts frconv without waiting for it; the caller hands the pid to Reap with the same `logs`. A
// failed redirection or chdir ends the child with 126 and a failed exec with 127. The rows expect
// 0, 1 or 2, so a broken setup cannot pass for a refusal.
pid_t StartFrconv(const std::vector<std::string>& arguments, const std::string& dir,
                  const std::string& logs, const Limits& limits) {
  std::vector<std::string> all = {FRCONV_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // execv wants writable char pointers and a null at the end. They point into the strings of
  // `all`, which must not grow or be changed from here on.
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The logs live outside the case's folder, since the snapshots of that folder would otherwise
  // report them as unexpected files.
  const std::string outPath = logs + "/out", errPath = logs + "/err";
  // A relative name is joined with `dir` here because the child opens it before its chdir.
  const std::string inPath =
      limits.standardInput[0] == '/' ? limits.standardInput : dir + "/" + limits.standardInput;
  const std::string toPath = limits.standardOutput.empty() ? outPath : limits.standardOutput;
  const pid_t child = fork();
  if (child != 0) return child;
  // Only calls that are safe after fork in a program that may have threads.
  const int in = open(inPath.c_str(), O_RDONLY);
  // The descriptors are opened in this order with standard input first. If that is a named pipe,
  // its open waits for a writer, and the logs do not exist until one comes; the standard input
  // test builds on this.
  const int out = open(toPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
      chdir(dir.c_str()) != 0)
    _exit(126);
  // Set after the logs are opened, so that a row's umask bears on the files frconv makes and not
  // on the ones used to watch it.
  umask(limits.umask);
  // Soft and hard limit are set alike, so an unprivileged frconv cannot raise its own. The limit
  // outlives the exec.
  if (limits.addressSpace != 0) {
    const rlimit limit{limits.addressSpace, limits.addressSpace};
    setrlimit(RLIMIT_AS, &limit);
  }
  // A write past this limit raises SIGXFSZ, which ends a process by default. The row that sets 1
  // MiB expects exit 1 and "File too large", so it also shows that frconv outlives the signal.
  if (limits.fileSize != 0) {
    const rlimit limit{limits.fileSize, limits.fileSize};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Returns only when it fails, which leads to the 127 below.
  execv(FRCONV_PATH, argv.data());
  _exit(127);
}

// The monotonic clock does not jump when the system's time is set, so measured run lengths and the
// hang limit hold.
double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Waits for the child, killing it once it has run `hangSeconds`.
Child Reap(pid_t pid, const std::string& logs, double hangSeconds) {
  // Polls instead of blocking, because a plain wait has no time limit. The child's output is read
  // after it has ended, so the logs are complete by then.
  Child child;
  const double start = Seconds();
  int status = 0;
  rusage usage{};
  // wait4 gives 0 while the child runs and its pid once it has been collected. It is used for its
  // rusage, which is that of this one child; RUSAGE_CHILDREN would give the largest of the
  // children waited for so far.
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (Seconds() - start > hangSeconds) {
      child.hung = true;
      kill(pid, SIGKILL);
      // Blocks, but briefly: SIGKILL cannot be caught. Without this wait the child would stay a
      // zombie and `status` and `usage` would not be filled in.
      wait4(pid, &status, 0, &usage);
      break;
    }
    usleep(2000);
  }
  // WEXITSTATUS and WTERMSIG mean something only after their own test, hence the -1 and the 0 for
  // the other case.
  child.exited = WIFEXITED(status);
  child.status = child.exited ? WEXITSTATUS(status) : -1;
  child.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Resource usage is kept across an exec, so the peak also counts the forked copy of this test
  // program before frconv replaced it. Large buffers still held by the test at the fork therefore
  // weigh on the result.
  child.peakKb = usage.ru_maxrss;
  // A child killed at once may not have made its logs yet.
  if (test::FileExists(logs + "/out")) child.out = Slurp(logs + "/out");
  if (test::FileExists(logs + "/err")) child.err = Slurp(logs + "/err");
  return child;
}

// The ordinary way to run frconv: start, wait, collect. The log folder is removed on return, after
// Reap has copied both logs, and so before the caller looks at what was left in TMPDIR.
Child RunChild(const std::vector<std::string>& arguments, const std::string& dir,
          const Limits& limits = {}) {
  TempDir logs;
  return Reap(StartFrconv(arguments, dir, logs.path(), limits), logs.path(), HANG_SECONDS);
}

// One entry of a folder as lstat sees it, with the content of a regular file (the huge
// sparse ones are known by size and inode alone).
struct Entry {
  struct stat info {};
  // Empty for anything but a regular file, and for regular files of 16 MiB or more. Two entries of
  // such a large file compare equal here, which leaves size, mode and inode to tell them apart.
  std::string content;
  std::string linkTarget;
};

// Every entry below `dir` but the folders themselves, named by its path within `dir`.
std::map<std::string, Entry> Snapshot(const std::string& dir) {
  std::map<std::string, Entry> entries;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
    Entry entry;
    const std::string path = item.path().string();
    // lstat and not stat, so that a symbolic link is recorded as itself; its replacement by a
    // regular file then shows up in the mode and the inode.
    lstat(path.c_str(), &entry.info);
    if (S_ISDIR(entry.info.st_mode)) continue;
    // The test for a regular file comes first because reading a named pipe without a writer would
    // block the test itself.
    if (S_ISREG(entry.info.st_mode) && entry.info.st_size < (off_t{16} << 20))
      entry.content = Slurp(path);
    if (S_ISLNK(entry.info.st_mode))
      entry.linkTarget = std::filesystem::read_symlink(item.path()).string();
    // Relative keys such as "sub/x.png" let a snapshot be compared with the names in
    // HostileCase::written.
    entries[item.path().lexically_relative(dir).string()] = entry;
  }
  return entries;
}

// Every file of the folder for a case, made before the run.
struct Folder {
  // Only the path: the folder belongs to the TempDir of the test, which has to outlive this
  // helper.
  std::string dir;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Dir(const std::string& name) const { std::filesystem::create_directories(Path(name)); }
  // The new name need not fit the content. Some rows give a BMP the name idle.png or x.fr.
  void Copy(const std::string& picture, const std::string& name) const {
    WriteFileBytes(Path(name), ReadFileBytes(PicturesDir() + "/" + picture));
  }
  // The chmod follows the write for two reasons: the mode is then exact whatever the umask, and a
  // file of mode 0444 can still be filled first.
  void Text(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    WriteFileBytes(Path(name), std::vector<uint8_t>(text.begin(), text.end()));
    chmod(Path(name).c_str(), mode);
  }
  // Prepares files with frconv itself, under the default limits. A fatal assertion in a helper
  // leaves only that helper, so the tests that run a case's `make` ask HasFatalFailure afterwards.
  void Frconv(const std::vector<std::string>& arguments) const {
    const Child made = RunChild(arguments, dir);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  void Fifo(const std::string& name) const { ASSERT_EQ(mkfifo(Path(name).c_str(), 0644), 0); }
  // Both names share one inode, so comparing names cannot tell that they are the same file.
  void Link(const std::string& existing, const std::string& name) const {
    ASSERT_EQ(link(Path(existing).c_str(), Path(name).c_str()), 0);
  }
  // The target is stored as given and resolved from the link's own folder: "art.png" means the
  // art.png beside the link.
  void Symlink(const std::string& target, const std::string& name) const {
    ASSERT_EQ(symlink(target.c_str(), Path(name).c_str()), 0);
  }
  // A sparse file of HUGE_FILE bytes that begins with the bytes of `head`.
  void Huge(const std::string& head, const std::string& name) const {
    // With `head` equal to `name` the file is grown where it is, since copying a file onto itself
    // is an error.
    const std::string path = Path(name);
    if (head != name) std::filesystem::copy_file(Path(head), path);
    // Growing a file this way adds a hole that reads as zeros and takes next to no disk space, so
    // 250 MiB cost nothing to make.
    ASSERT_EQ(truncate(path.c_str(), HUGE_FILE), 0);
  }
};

// A 2040 x 2040 picture of 16 colours, the largest an FR file holds, as an 8-bit BMP.
std::vector<uint8_t> LargestPicture() {
  // 2040 pixels are 255 tiles of 8 on each side. The FR file in mode 4 comes to over 2 MB, enough
  // to exceed the 1 MiB file size limit of one row and to give an interruption something to hit.
  tools::PalettePicture picture;
  picture.width = picture.height = 2040;
  for (int i = 0; i < 16; ++i)
    picture.palette.push_back(RgbQuad{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i), 0});
  picture.indices.resize(size_t(2040) * 2040);
  // 7 has no factor in common with 16, so a row runs through all 16 indices: 0, 7, 14, 5 and so
  // on. The row number shifts the next row, which begins with 9, so neighbouring rows differ.
  for (size_t i = 0; i < picture.indices.size(); ++i)
    picture.indices[i] = uint8_t((i * 7 + i / 2040) % 16);
  return tools::WriteBmp(picture);
}

// A 4096 x 4096 PNG of two colours: a small file for a picture of 16 M pixels.
std::vector<uint8_t> HugeSmallPng() {
  // Twice the side an FR file can hold, so the rows expect a refusal. The interest is in memory:
  // 16777216 pixels at one byte each would already take 16 MiB.
  tools::PalettePicture picture;
  picture.width = picture.height = 4096;
  picture.palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  // A single value throughout, so the pixel data packs down to very little.
  picture.indices.assign(size_t(4096) * 4096, 0);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!tools::WritePng(picture, 1, bytes, error)) ADD_FAILURE() << error;
  return bytes;
}

// A 2040 x 2040 RGBA PNG of 16 colours, padded after its IEND chunk to just under the
// input cap, as some programs leave files.
std::vector<uint8_t> LargestRgbaPngPadded() {
  // Written by hand because the padding and the RGBA layout are the point. The colours must still
  // come to 16, or mode 4 could not hold the picture.
  const uint32_t side = 2040;
  std::vector<uint8_t> raw;
  // 2040 rows of 8160 colour bytes and one filter byte: 16648440 bytes, reserved at once so that
  // the vector does not grow by copying.
  raw.reserve(size_t(side) * (side * 4 + 1));
  for (uint32_t y = 0; y < side; ++y) {
    // The filter byte that PNG puts before each row; 0 means the row is stored unfiltered.
    raw.push_back(0);
    for (uint32_t x = 0; x < side; ++x) {
      // One of the 16 multiples of 16 from 0 to 240. The other channels are computed from it, so
      // there are 16 colours in all: 240 gives (240, 15, 120).
      const uint8_t c = uint8_t((x * 7 + y) % 16 * 16);
      raw.insert(raw.end(), {c, uint8_t(255 - c), uint8_t(c / 2), 255});
    }
  }
  // compressBound gives the worst case as room. compress2 then puts the true length into
  // packedSize, and the vector is cut to it before it becomes a chunk.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
  packed.resize(packedSize);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Appends one PNG chunk: the length of the data, the type, the data, the checksum. Both numbers
  // go out with the high byte first, hence the shifts from 24 down to 0.
  auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t length = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(length >> shift));
    // Taken after the length has been written, because the checksum covers the type and the data
    // but not the length.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
  };
  // 2040 is 0x07F8, so width and height end in the bytes 7 and 248. Then come 8 bits per channel,
  // colour type 6 for RGBA, and zeros for compression, filter and interlace. `side` has to stay a
  // constant, or the braces would reject the narrowing.
  chunk("IHDR", {0, 0, side >> 8, side & 0xFF, 0, 0, side >> 8, side & 0xFF, 8, 6, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
  // 33554431 bytes, one below the cap. The resize can only lengthen the file, as the unpacked rows
  // take about half of that; the zeros come after IEND, where a decoder has no more chunks to
  // expect.
  png.resize((size_t{32} << 20) - 1, 0);
  return png;
}

// A 2040 x 2040 BMP of 32 bits per pixel with a V5 header, padded to just under the input cap.
std::vector<uint8_t> Largest32BitBmpPadded() {
  // 138 bytes of headers and 16646400 bytes of pixels. At four bytes a pixel the rows need no
  // padding.
  const uint32_t side = 2040, header = 14 + 124, pixels = side * side * 4;
  std::vector<uint8_t> bmp(header, 0);
  // Stores the low `bytes` bytes of a value at an offset, low byte first, as BMP fields are: 2040
  // in four bytes is F8 07 00 00.
  auto put = [&bmp](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = uint8_t(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // The size field gives the picture without the padding, 16646538 bytes, so the file is longer
  // than its own header says.
  put(2, header + pixels, 4);
  put(10, header, 4);
  put(14, 124, 4);
  put(18, side, 4);
  // A positive height means that the rows are stored from the bottom up.
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 32, 2);
  put(34, pixels, 4);
  // The red, green, blue and alpha masks of the V5 header. The compression field at offset 30
  // stays 0, plain RGB, for which the masks spell out the usual order of the channels.
  put(54, 0x00FF0000, 4);
  put(58, 0x0000FF00, 4);
  put(62, 0x000000FF, 4);
  put(66, 0xFF000000, 4);
  // Room for the padded length from the start, so neither the pixel loop nor the final resize
  // moves the buffer.
  bmp.reserve((size_t{32} << 20) - 1);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      // The same 16 shades as in the PNG, but here the bytes stand in the order blue, green, red,
      // and the fourth is 0.
      const uint8_t c = uint8_t((x * 7 + y) % 16 * 16);
      bmp.insert(bmp.end(), {c, uint8_t(255 - c), uint8_t(c / 2), 0});
    }
  bmp.resize((size_t{32} << 20) - 1, 0);
  return bmp;
}

// An FR file of mode 4 with no tiles: valid, and no picture.
std::vector<uint8_t> EmptyFrFile() {
  std::vector<uint8_t> fr(16 + 32, 0);
  fr[0] = 'F';
  fr[1] = 'R';
  fr[2] = 'B';
  fr[3] = 'M';
  fr[10] = 4;
  // The length of the file in units of 16 bytes, 3 here. It fits the one byte that is set, and the
  // bytes after it stay 0.
  const uint32_t units = (16 + 32) / 16;
  fr[4] = uint8_t(units);
  return fr;
}

// A file that the run makes or replaces: its mode afterwards and how its content begins.
struct Written {
  // Relative to the case's folder, spelled as Snapshot spells its keys: "out/idle.fr".
  std::string name;
  // Compared exactly on the permission bits. For a new file it follows from the row's umask (0666
  // under 027 gives 0640); for a replaced one it is the mode the old file had.
  mode_t mode;
  // A prefix and not the whole content; the conversion itself is not what these rows are about.
  std::string signature;
};

// One row of the table, filled by position; trailing fields left out take their defaults. A file
// that appears or changes without standing in `written` fails the case, so a refusal with an empty
// list claims that the folder is untouched.
struct HostileCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  std::string name;
  // Builds the folder before the first snapshot. It may stop with a fatal assertion, in which case
  // the run is not made.
  std::function<void(const Folder&)> make;
  std::vector<std::string> arguments;
  int status;
  // Empty has a meaning of its own: standard error must then hold nothing at all. A row that
  // succeeds with a warning or a progress line has to name it here.
  std::string message;  // a line (or the part of one) that standard error must hold
  std::vector<Written> written;
  Limits limits;
  // A check of its own beyond the folder's, such as a device that must stay one, or what
  // standard output holds.
  std::function<void(const Folder&, const Child&)> check;
};

// GoogleTest finds this by its name and prints the row's name in its reports; without it the
// parameter would come out as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const std::string FR = "FR";
// The hexadecimal escape ends at the P, which is no hexadecimal digit, so this is the byte 0x89
// and three letters.
const std::string PNG = "\x89PNG";

// Rows leave out the limits and the check that they do not need.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<HostileCase> HostileCases() {
  // The setup that many rows share. The lambdas here end up inside rows that are used after this
  // function has returned, so they capture by value or not at all.
  auto png = [](const Folder& f) { f.Copy("ramp4.png", "art.png"); };
  // Leaves art.fr beside art.png, which is where encode writes when no output is named.
  auto pngAndFr = [](const Folder& f) {
    f.Copy("ramp4.png", "art.png");
    f.Frconv({"encode", "-q", "-m", "4", "art.png"});
  };
  // As root, a fault that replaced a device would replace the machine's own, so the rows then
  // use nodes of the same kind made in the case's folder; a plain user cannot replace them.
  const bool ownDevices = geteuid() == 0;
  // Gives the spelling to use in arguments and messages: "null", in the case's folder, for root,
  // and "/dev/null" for a plain user.
  auto device = [ownDevices](const std::string& name) {
    return ownDevices ? name : "/dev/" + name;
  };
  // Wraps another setup and adds the device node when running as root. For a plain user it does no
  // more than the inner setup.
  auto withDevice = [ownDevices](std::function<void(const Folder&)> make,
                                 const std::string& name, unsigned minor) {
    return [=](const Folder& f) {
      make(f);
      if (ownDevices) {
        // Character devices of major number 1 are the kernel's memory devices: minor 3 is null and
        // minor 7 is full.
        ASSERT_EQ(mknod(f.Path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)), 0)
            << name << ": " << std::strerror(errno);
      }
    };
  };
  // The row's own check after the run. A program that replaces its destination by a rename would
  // leave a regular file where the node was.
  auto stillADevice = [](const std::string& path, unsigned minor) {
    return [path, minor](const Folder& f, const Child&) {
      const std::string where = path[0] == '/' ? path : f.Path(path);
      struct stat info {};
      ASSERT_EQ(stat(where.c_str(), &info), 0);
      EXPECT_TRUE(S_ISCHR(info.st_mode)) << where << " is no longer a device";
      // The number as well as the kind, so that another device under the same name would not pass.
      EXPECT_EQ(info.st_rdev, makedev(1, minor)) << where;
    };
  };
  // Rows read: name, setup, arguments, exit status, text on standard error, files written, limits,
  // extra check. Status 1 stands for a refusal or a failure at work, 2 for a command line that
  // cannot be right.
  std::vector<HostileCase> cases = {
      // ---- no command writes over one of its inputs
      {"EncodeOntoItsOwnPicture", png, {"encode", "-o", "art.png", "art.png"}, 1,
       "the FR output art.png is the picture art.png; frconv never writes over its inputs", {}},
      {"DecodeOntoItsOwnFrFile", pngAndFr, {"decode", "-f", "png", "-o", "art.fr", "art.fr"}, 1,
       "the picture output art.fr is the FR file art.fr", {}},
      {"DecodeOntoItsOwnFrFileForced", pngAndFr, {"decode", "-f", "png", "--force", "-o", "art.fr", "art.fr"},
       1, "the picture output art.fr is the FR file art.fr", {}},
      {"DecodeAfterEncodeKeepsTheArtwork", pngAndFr, {"decode", "art.fr"}, 1,
       "art.png already exists (--force replaces it)", {}},
      {"DecodeForcedReplacesAnEarlierPicture",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Frconv({"encode", "-q", "-m", "4", "art.png"});
         // Mode 0640 is not what the umask would give a new file, so the row also shows that a
         // replaced file hands its mode on.
         f.Text("old.png", "an earlier picture", 0640);
       },
       {"decode", "-q", "--force", "-o", "old.png", "art.fr"}, 0, "", {{"old.png", 0640, PNG}}},
      {"DestinationIsAHardLinkOfThePicture",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Link("art.png", "alias.fr");
       },
       {"encode", "-o", "alias.fr", "art.png"}, 1, "the FR output alias.fr is the picture art.png",
       {}},
      {"DestinationIsASymbolicLinkToThePicture",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Symlink("art.png", "alias.fr");
       },
       {"encode", "-o", "alias.fr", "art.png"}, 1, "the FR output alias.fr is the picture art.png",
       {}},
      {"HeaderIsTheTemplate",
       [](const Folder& f) {
         f.Copy("ramp4.bmp", "art.bmp");
         f.Copy("format", "format");
         // The header of art.bmp is called art.h by default, and here that name is a second one
         // for the template that the run reads.
         f.Link("format", "art.h");
       },
       {"encode", "-C", "art.bmp"}, 1, "the C header output art.h is the template format", {}},
      {"PaletteForGameCodeOntoThePicture",
       [](const Folder& f) { f.Copy("ramp4.png", "art.bin"); },
       {"encode", "-o", "art.fr", "--palette-out", "art.bin", "art.bin"}, 1,
       "the palette output art.bin is the picture art.bin", {}},
      {"PaletteForGameCodeOntoTheOutput", png,
       {"encode", "-o", "art.h", "--palette-out", "art.h", "art.png"}, 1,
       "the palette output art.h is the FR output art.h too; nothing written", {}},
      {"OutputOntoThePaletteFile",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Copy("ramp4.png", "order.png");
       },
       {"encode", "--palette", "order.png", "-o", "order.png", "art.png"}, 1,
       "the FR output order.png is the palette file order.png", {}},
      {"PaletteCommandOntoItsFrFile",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Frconv({"encode", "-q", "-m", "4", "-o", "art.bin", "art.png"});
       },
       {"palette", "-o", "art.bin", "art.bin"}, 1,
       "the palette output art.bin is the FR file art.bin", {}},
      // ---- standard input is an input like any other
      {"EncodeFromStandardInputOntoIt", png, {"encode", "-o", "art.png", "-"}, 1,
       "the FR output art.png is standard input; frconv never writes over its inputs", {},
       {022, 0, "art.png"}},
      {"PaletteFromStandardInputOntoIt",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Frconv({"encode", "-q", "-m", "4", "-o", "art.bin", "art.png"});
       },
       {"palette", "-o", "art.bin", "-"}, 1, "the palette output art.bin is standard input", {},
       {022, 0, "art.bin"}},
      {"DecodeFromStandardInputOntoItForced",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Frconv({"encode", "-q", "-m", "4", "-o", "art.png.fr", "art.png"});
         f.Frconv({"decode", "-q", "-o", "art.fr.png", "art.png.fr"});
         // The FR file itself takes the name x.png, so standard input and the destination are one
         // file under a name that suits a picture. --force, which allows replacing a file, must
         // not allow this.
         std::filesystem::rename(f.Path("art.png.fr"), f.Path("x.png"));
       },
       {"decode", "--force", "-o", "x.png", "-"}, 1, "the picture output x.png is standard input",
       {}, {022, 0, "x.png"}},
      {"PaletteOutOntoThePaletteFromStandardInput",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Text("order.h", "#FF0011\n#AA5522\n#55AA33\n#00FF44\n");
       },
       {"encode", "-o", "art.fr", "--palette", "-", "--palette-out", "order.h", "art.png"}, 1,
       "the palette output order.h is standard input", {}, {022, 0, "order.h"}},
      {"PaletteAndPictureBothFromStandardInput", png,
       {"encode", "-o", "art.fr", "--palette", "-", "-"}, 2,
       "standard input (-) can only be the one input", {}, {022, 0, "art.png"}},
      // ---- one destination by two names, or two outputs of one run on one file
      {"PaletteOutIsTheOutputByAnotherSpelling", png,
       {"encode", "-o", "out.bin", "--palette-out", "./out.bin", "art.png"}, 1,
       "the palette output ./out.bin is the FR output out.bin too; nothing written", {}},
      {"PaletteOutIsTheHeaderInTheOutputFolder",
       [](const Folder& f) {
         f.Dir("src");
         f.Copy("ramp4.bmp", "sprite.bmp");
         f.Copy("format", "src/format");
       },
       {"encode", "-C", "-d", "src/", "--palette-out", "src/sprite.h", "sprite.bmp"}, 1,
       "the palette output src/sprite.h is the C header output src/sprite.h too", {}},
      {"PaletteOutIsAnExistingOutputThroughALink",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Text("art.fr", "old");
         // The two outputs differ in spelling and are one file through the link, which can be seen
         // because art.fr already exists.
         f.Symlink("art.fr", "alias.bin");
       },
       {"encode", "--palette-out", "alias.bin", "art.png"}, 1,
       "the palette output alias.bin is the FR output art.fr too", {}},
      {"BatchOfTwoPicturesOfOneNameIntoOneFolder",
       [](const Folder& f) {
         f.Dir("a");
         f.Dir("b");
         f.Copy("ramp4.png", "a/idle.png");
         // The second picture is a BMP under a .png name. The first output stands and the second
         // is refused, so the run ends with 1 and still has one file written.
         f.Copy("ramp4.bmp", "b/idle.png");
       },
       {"encode", "-q", "-d", "out", "a/idle.png", "b/idle.png"}, 1,
       "frconv: b/idle.png: the FR output out/idle.fr is the FR output of a/idle.png too",
       {{"out/idle.fr", 0644, FR}}},
      {"BatchOfTwoPicturesOfOneBaseName",
       [](const Folder& f) {
         f.Copy("ramp4.png", "pic.png");
         f.Copy("ramp4.bmp", "pic.bmp");
       },
       {"encode", "-q", "pic.png", "pic.bmp"}, 1,
       "frconv: pic.bmp: the FR output pic.fr is the FR output of pic.png too",
       {{"pic.fr", 0644, FR}}},
      {"BatchWhoseOutputIsALaterInput",
       [](const Folder& f) {
         f.Dir("sub");
         f.Copy("ramp4.png", "sub/x.png");
         // This picture bears the name that the first one's output would take. Writing the first
         // would destroy the second before it was read, so the list of written files is empty.
         f.Copy("ramp4.bmp", "sub/x.fr");
       },
       {"encode", "-q", "sub/x.png", "sub/x.fr"}, 1,
       "frconv: sub/x.png: the FR output sub/x.fr is the picture sub/x.fr", {}},
      {"NoOutputFolderWhenEveryInputFails", [](const Folder&) {},
       {"encode", "-d", "out", "missing.png"}, 1, "missing.png: cannot open", {}},
      {"EmptyOutputFolderName", png, {"encode", "-d", "", "art.png"}, 2,
       "--output-dir needs a folder name", {}},
      // ---- what is printed, and only that, or a failure
      {"PaletteOutToStandardOutputHoldsTheArrayAlone", png,
       {"encode", "-o", "art.fr", "--palette-out", "-", "art.png"}, 0, "art.png -> art.fr",
       {{"art.fr", 0644, FR}}, {},
       [](const Folder&, const Child& run) {
         // Standard output is meant for a C source here, so the line "art.png -> art.fr" has to go
         // to standard error, where the row's message looks for it.
         EXPECT_EQ(run.out.find("->"), std::string::npos) << run.out;
         EXPECT_NE(run.out.find("art_palette"), std::string::npos) << run.out;
       }},
      {"PaletteOutToAFullDeviceWritesNothing", png,
       {"encode", "-o", "art.fr", "--palette-out", "-", "art.png"}, 1,
       "cannot write standard output", {}, {022, 0, "/dev/null", "/dev/full"}},
      {"InfoToAFullDevice", pngAndFr, {"info", "art.fr"}, 1, "cannot write standard output", {},
       {022, 0, "/dev/null", "/dev/full"}},
      {"HelpToAFullDevice", png, {"--help"}, 1, "cannot write standard output", {},
       {022, 0, "/dev/null", "/dev/full"}},
      {"VersionToAFullDevice", png, {"--version"}, 1, "cannot write standard output", {},
       {022, 0, "/dev/null", "/dev/full"}},
      {"ControlCharactersInANameAreEscaped", [](const Folder&) {},
       {"encode", "a\x1b[2Jb\xe2\x80\xae.png"}, 1, "frconv: a\\x1b[2Jb\\u202E.png: cannot open",
       {}},
      {"LongInputNameToStandardOutput",
       [](const Folder& f) { f.Copy("ramp4.png", std::string(250, 'n') + ".png"); },
       {"encode", "-q", "-o", "-", std::string(250, 'n') + ".png"}, 0, "", {}, {},
       [](const Folder&, const Child& run) { EXPECT_EQ(run.out.substr(0, 2), "FR"); }},
      {"IndexTooHighWithAPaletteGiven",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         // The picture's colours at the end of a palette of 256.
         std::string order;
         // 252 other colours before the picture's four put these at the indices 252 to 255, far
         // above the 16 that FR allows.
         for (int i = 0; i < 252; ++i) order += "#010203\n";
         f.Text("order.txt", order + "#FF0011\n#AA5522\n#55AA33\n#00FF44\n");
       },
       {"encode", "--palette", "order.txt", "art.png"}, 1,
       "uses palette index 255; FR pictures use indices 0 to 16 only", {}, {},
       [](const Folder&, const Child& run) {
         // Advice to give --palette would be useless to a user who has just given it.
         EXPECT_EQ(run.err.find("give --palette"), std::string::npos) << run.err;
       }},
      // ---- palette files and pictures up to the input cap, within the memory bound
      {"GimpPaletteWithAHugeNameLine",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         // The long line is 30 MiB, so the file stays below the input cap and it is the length of
         // the line that is refused, still within the memory bound.
         f.Text("order.gpl", "GIMP Palette\nName: " + std::string(size_t{30} << 20, 'x') + "\n0 0 0\n");
       },
       {"encode", "--palette", "order.gpl", "art.png"}, 1,
       "order.gpl: line 2 is longer than 1024 bytes", {}},
      {"GimpPaletteOfMillionsOfLines",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         std::string text = "GIMP Palette\n";
         // Five million lines of 6 bytes make about 30 MB, below the input cap, so the refusal
         // comes from the count of colours and not from the size of the file.
         for (int i = 0; i < 5000000; ++i) text += "0 0 0\n";
         f.Text("order.gpl", text);
       },
       {"encode", "--palette", "order.gpl", "art.png"}, 1,
       "order.gpl: the palette holds more than 256 colours", {}},
      {"TextPaletteOfMillionsOfLines",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         std::string text;
         // 32000000 bytes, again just below the cap of 33554432.
         for (int i = 0; i < 4000000; ++i) text += "#000000\n";
         f.Text("order.txt", text);
       },
       {"encode", "--palette", "order.txt", "art.png"}, 1,
       "order.txt: the palette holds more than 256 colours", {}},
      {"LargestRgbaPngPaddedToTheInputCap",
       [](const Folder& f) { WriteFileBytes(f.Path("large.png"), LargestRgbaPngPadded()); },
       {"encode", "-q", "-m", "4", "large.png"}, 0, "", {{"large.fr", 0644, FR}}},
      {"Largest32BitBmpPaddedToTheInputCap",
       [](const Folder& f) { WriteFileBytes(f.Path("large.bmp"), Largest32BitBmpPadded()); },
       {"encode", "-q", "-m", "4", "large.bmp"}, 0, "", {{"large.fr", 0644, FR}}},
      {"FileSizeLimitIsAMessage",
       [](const Folder& f) { WriteFileBytes(f.Path("large.bmp"), LargestPicture()); },
       {"encode", "-m", "4", "large.bmp"}, 1, "cannot write large.fr: File too large", {},
       {022, 0, "/dev/null", "", rlim_t{1} << 20}},
      // ---- a valid FR file without tiles: valid, and no picture in any format
      {"EmptyFrFileIsValid", [](const Folder& f) { WriteFileBytes(f.Path("empty.fr"), EmptyFrFile()); },
       {"info", "-q", "empty.fr"}, 0, "", {}},
      {"EmptyFrFileToPng", [](const Folder& f) { WriteFileBytes(f.Path("empty.fr"), EmptyFrFile()); },
       {"decode", "empty.fr"}, 1, "empty.fr: the FR file is valid but holds no tiles", {}},
      {"EmptyFrFileToBmp", [](const Folder& f) { WriteFileBytes(f.Path("empty.fr"), EmptyFrFile()); },
       {"decode", "-f", "bmp", "empty.fr"}, 1, "empty.fr: the FR file is valid but holds no tiles",
       {}},
      // ---- the listener's ready file, by the rules of every output
      {"ReadyFileIsANamedPipe", [](const Folder& f) { f.Fifo("ready"); },
       {"listen", "-p", "47311", "-n", "1", "--ready-file", "ready"}, 1,
       "cannot write ready: it is not a regular file but a named pipe", {}},
      {"ReadyFileIsReadOnly", [](const Folder& f) { f.Text("ready", "keep", 0444); },
       {"listen", "-p", "47312", "-n", "1", "--ready-file", "ready"}, 1,
       "cannot write ready: it is read-only", {}},
      {"ReadyFileInAMissingFolder", [](const Folder&) {},
       {"listen", "-p", "47313", "-n", "1", "--ready-file", "no/ready"}, 1,
       "cannot write no/ready: its folder does not exist", {}},
      // ---- destinations that are not regular files, refused before anything is written
      {"DevNullAsDestination", withDevice(png, "null", 3),
       {"encode", "-o", device("null"), "art.png"}, 1,
       "cannot write " + device("null") +
           ": it is not a regular file but a device; nothing written",
       {}, {}, stillADevice(device("null"), 3)},
      {"DevFullAsDestination", withDevice(pngAndFr, "full", 7),
       {"decode", "-f", "png", "-o", device("full"), "art.fr"}, 1,
       "cannot write " + device("full") +
           ": it is not a regular file but a device; nothing written",
       {}, {}, stillADevice(device("full"), 7)},
      {"FolderAsDestination",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         // An empty folder could be replaced or removed by careless code without an error, so the
         // row wants it refused by its kind.
         std::filesystem::create_directory(f.Path("art.fr"));
       },
       {"encode", "art.png"}, 1, "cannot write art.fr: it is not a regular file but a folder", {}},
      {"FifoAsDestination",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Fifo("art.fr");
       },
       {"encode", "art.png"}, 1, "cannot write art.fr: it is not a regular file but a named pipe",
       {}},
      // ---- inputs that are not regular files, refused without blocking
      {"FifoAsPicture", [](const Folder& f) { f.Fifo("pipe.png"); }, {"encode", "pipe.png"}, 1,
       "frconv: pipe.png: not a regular file but a named pipe", {}},
      {"FifoAsFrFileToDecode", [](const Folder& f) { f.Fifo("pipe.fr"); }, {"decode", "pipe.fr"},
       1, "frconv: pipe.fr: not a regular file but a named pipe", {}},
      {"FifoAsFrFileToDescribe", [](const Folder& f) { f.Fifo("pipe.fr"); }, {"info", "pipe.fr"},
       1, "frconv: pipe.fr: not a regular file but a named pipe", {}},
      {"FifoAsTemplate",
       [](const Folder& f) {
         f.Copy("ramp4.bmp", "art.bmp");
         f.Fifo("format");
       },
       {"encode", "-C", "art.bmp"}, 1, "frconv: art.bmp: format: not a regular file but a named pipe",
       {}},
      // ---- modes and links of what is written
      {"PrivateFileReplacedStaysPrivate",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Text("art.fr", "old", 0600);
       },
       {"encode", "-q", "art.png"}, 0, "", {{"art.fr", 0600, FR}}},
      {"NewFileUnderUmask077", png, {"encode", "-q", "art.png"}, 0, "", {{"art.fr", 0600, FR}},
       {077}},
      {"NewFileUnderUmask022", png, {"encode", "-q", "art.png"}, 0, "", {{"art.fr", 0644, FR}},
       {022}},
      {"NewFileUnderUmask002", png, {"encode", "-q", "art.png"}, 0, "", {{"art.fr", 0664, FR}},
       {002}},
      {"NewHeaderUnderUmask027",
       [](const Folder& f) {
         f.Copy("ramp4.bmp", "art.bmp");
         f.Copy("format", "format");
       },
       {"encode", "-q", "-C", "art.bmp"}, 0, "", {{"art.h", 0640, "art "}}, {027}},
      {"ReadOnlyDestination",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Text("art.fr", "keep me", 0444);
       },
       {"encode", "art.png"}, 1, "cannot write art.fr: it is read-only; nothing written", {}},
      {"SymbolicLinkDestinationWritesItsTarget",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Text("real.fr", "old", 0640);
         // Only real.fr is listed as written. The link therefore has to keep its inode and its
         // target while the file behind it changes.
         f.Symlink("real.fr", "art.fr");
       },
       {"encode", "-q", "art.png"}, 0, "", {{"real.fr", 0640, FR}}},
      {"SymbolicLinkToNothing",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         // Neither the target nor its folder exists, and the link itself has to survive the
         // refusal.
         f.Symlink("missing/real.fr", "art.fr");
       },
       {"encode", "art.png"}, 1, "art.fr is a symbolic link to a file that does not exist", {}},
      {"HardLinkedDestinationIsReplacedAndSaysSo",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Text("art.fr", "old", 0640);
         // other.fr is not listed as written, so it must keep the old bytes and the old inode,
         // while art.fr becomes a new file with a single link.
         f.Link("art.fr", "other.fr");
       },
       {"encode", "-q", "art.png"}, 0,
       "warning: art.fr has 1 other hard link(s); the new file replaces this name only",
       {{"art.fr", 0640, FR}}},
      // ---- memory: huge inputs and address-space limits
      {"HugeDamagedFrFileIsDescribedFromItsHeader",
       [](const Folder& f) {
         f.Copy("ramp4.png", "art.png");
         f.Frconv({"encode", "-q", "-m", "4", "-o", "seed.fr", "art.png"});
         // The header describes a file of 80 bytes and the rest is a hole. The message can be made
         // from the header and the length, without reading 250 MiB.
         f.Huge("seed.fr", "big.fr");
       },
       {"decode", "big.fr"}, 1,
       "frconv: big.fr: mode 4 (16 colours, bit planes), 1 x 1 tiles, 262144000 bytes: damaged, "
       "the header needs 80",
       {}},
      {"HugeFileThatBeginsLikeABmp",
       [](const Folder& f) {
         f.Copy("ramp4.bmp", "big.bmp");
         f.Huge("big.bmp", "big.bmp");
       },
       {"encode", "big.bmp"}, 1,
       "frconv: big.bmp: the file is too large (262144000 bytes; at most 33554432 bytes)", {}},
      {"LargestPictureWithTooLittleMemory",
       [](const Folder& f) { WriteFileBytes(f.Path("large.bmp"), LargestPicture()); },
       {"encode", "-m", "4", "large.bmp"}, 1, "out of memory", {}, {022, rlim_t{16} << 20}},
      {"PictureFileJustUnderTheSizeLimit",
       [](const Folder& f) {
         f.Copy("ramp4.bmp", "art.bmp");
         // 31 MiB, below the cap of 32 MiB: the zeros after the picture are read and must not
         // disturb it.
         ASSERT_EQ(truncate(f.Path("art.bmp").c_str(), off_t{31} << 20), 0);
       },
       {"encode", "-q", "art.bmp"}, 0, "", {{"art.fr", 0644, FR}}},
      // The largest pictures, to show that their peak memory stays within the bound.
      {"LargestPictureEncodes",
       [](const Folder& f) { WriteFileBytes(f.Path("large.bmp"), LargestPicture()); },
       {"encode", "-q", "-m", "4", "large.bmp"}, 0, "", {{"large.fr", 0644, FR}}},
      {"LargestPictureAsCHeader",
       [](const Folder& f) {
         WriteFileBytes(f.Path("large.bmp"), LargestPicture());
         f.Copy("format", "format");
       },
       {"encode", "-q", "-C", "-m", "5", "large.bmp"}, 0, "", {{"large.h", 0644, "large "}}},
      {"LargestFrFileDecodesToPng",
       [](const Folder& f) {
         WriteFileBytes(f.Path("large.bmp"), LargestPicture());
         f.Frconv({"encode", "-q", "-m", "4", "-o", "large.fr", "large.bmp"});
       },
       {"decode", "-q", "-o", "back.png", "large.fr"}, 0, "", {{"back.png", 0644, PNG}}},
      {"LargestFrFileDecodesToBmp",
       [](const Folder& f) {
         WriteFileBytes(f.Path("large.bmp"), LargestPicture());
         f.Frconv({"encode", "-q", "-m", "4", "-o", "large.fr", "large.bmp"});
       },
       {"decode", "-q", "-o", "back.bmp", "large.fr"}, 0, "", {{"back.bmp", 0644, "BM"}}},
      {"Png4096x4096",
       [](const Folder& f) { WriteFileBytes(f.Path("huge.png"), HugeSmallPng()); },
       {"encode", "huge.png"}, 1, "4096 x 4096", {}},
      {"Png4096x4096Under30MB",
       [](const Folder& f) { WriteFileBytes(f.Path("huge.png"), HugeSmallPng()); },
       {"encode", "huge.png"}, 1, "frconv: ", {}, {022, rlim_t{30} << 20}},
  };
  // Under an address-space limit the huge files fail just as cleanly.
  const std::vector<HostileCase> unlimited = cases;
  // Goes through the copy because push_back may move the elements of `cases`, which would leave
  // `c` dangling.
  for (const HostileCase& c : unlimited)
    if (c.name == "HugeDamagedFrFileIsDescribedFromItsHeader" ||
        c.name == "HugeFileThatBeginsLikeABmp") {
      HostileCase limited = c;
      // The suffix keeps the test names unique.
      limited.name += "Under200MB";
      // 209715200 bytes, less than the 262144000 of the file, so a run that mapped or read it
      // whole would fail.
      limited.limits.addressSpace = rlim_t{200} << 20;
      cases.push_back(limited);
    }
  return cases;
}
#pragma GCC diagnostic pop

class FrconvHostile : public ::testing::TestWithParam<HostileCase> {};

// Runs one row: set up, take a snapshot, run, take another, compare. The comparison covers both
// directions, files that appeared and files that were there before, so a row need not list what
// stays the same.
TEST_P(FrconvHostile, RefusesOrWritesAndLeavesEveryOtherFileAlone) {
  const HostileCase& c = GetParam();
  if (c.limits.addressSpace != 0 && !MEMORY_MEASURABLE)
    GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
  TempDir dir;
  const Folder folder{dir.path()};
  c.make(folder);
  // A fatal assertion inside `make` ended only `make`; without this line the test would go on with
  // half a folder.
  if (HasFatalFailure()) return;
  // Taken after the setup and its own frconv runs, so that the differences found later come from
  // the run under test alone.
  const std::map<std::string, Entry> before = Snapshot(dir.path());

  // A TMPDIR of the case's own, which must be empty afterwards.
  TempDir scratch;
  // The child inherits the environment at the fork, so this has to stand before the run.
  // Afterwards the variable is removed, not put back to an earlier value.
  setenv("TMPDIR", scratch.path().c_str(), 1);
  const Child run = RunChild(c.arguments, dir.path(), c.limits);
  unsetenv("TMPDIR");

  // Asked before the signal, because a hung child has been killed by Reap and would otherwise be
  // reported as ended by signal 9.
  ASSERT_FALSE(run.hung) << "still running after " << HANG_SECONDS << " s";
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.message.empty())
    EXPECT_EQ(run.err, "");
  else
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  if (MEMORY_MEASURABLE) {
    EXPECT_LE(run.peakKb, PEAK_MEMORY_LIMIT_KB);
  }

  const std::map<std::string, Entry> after = Snapshot(dir.path());
  for (const auto& [name, now] : after) {
    // The mark that frconv's temporary names carry; looked for in old and new names alike.
    EXPECT_EQ(name.find(".frsave-"), std::string::npos) << "temporary file left: " << name;
    // A name that was not there before must be one that the row announces.
    if (before.count(name) == 0) {
      EXPECT_TRUE(std::any_of(c.written.begin(), c.written.end(),
                              [&](const Written& w) { return w.name == name; }))
          << "unexpected file " << name;
    }
  }
  for (const auto& [name, old] : before) {
    const bool written = std::any_of(c.written.begin(), c.written.end(),
                                     [&](const Written& w) { return w.name == name; });
    if (written) continue;
    // Fatal, because the lookup with at() in the next line would throw on a missing name.
    ASSERT_EQ(after.count(name), 1u) << name << " is gone";
    const Entry& now = after.at(name);
    EXPECT_EQ(now.info.st_mode, old.info.st_mode) << name;
    // An equal inode tells a file left alone from one replaced by a copy with the same bytes.
    EXPECT_EQ(now.info.st_ino, old.info.st_ino) << name;
    EXPECT_EQ(now.info.st_size, old.info.st_size) << name;
    EXPECT_EQ(now.content, old.content) << name << " changed";
    EXPECT_EQ(now.linkTarget, old.linkTarget) << name;
  }
  for (const Written& w : c.written) {
    ASSERT_EQ(after.count(w.name), 1u) << w.name << " was not written";
    const Entry& now = after.at(w.name);
    EXPECT_TRUE(S_ISREG(now.info.st_mode)) << w.name;
    EXPECT_EQ(now.info.st_mode & 07777, w.mode) << w.name;
    // One link shows that a file which had other names was replaced under this name, not
    // overwritten for all of them.
    EXPECT_EQ(now.info.st_nlink, 1u) << w.name;
    EXPECT_EQ(now.content.substr(0, w.signature.size()), w.signature) << w.name;
    if (before.count(w.name) != 0) {
      // An earlier file, such as the one holding "old", must really have given way; its name and
      // mode alone would not show it.
      EXPECT_NE(now.content, before.at(w.name).content) << w.name;
    }
  }
  if (c.check) c.check(folder, run);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{}) << "left in TMPDIR";
}

// The table is built once here and a second time by the Japanese test, so a row must not count on
// being made only once.
INSTANTIATE_TEST_SUITE_P(Cases, FrconvHostile, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return info.param.name; });

// Every refusal of the table in Japanese: the catalogue has each message that frconv says in
// them, and what frconv writes or leaves is the same in either language.
TEST(FrconvHostileJapanese, EveryRefusalIsSaidInJapanese) {
  // The log is kept outside the cases' folders and does not exist at the start. That it is still
  // missing after the last row is the result of this test.
  TempDir logs;
  const std::string untranslated = logs.Path("untranslated");
  setenv("FRCONV_LANG", "ja", 1);
  setenv("FRCONV_UNTRANSLATED_LOG", untranslated.c_str(), 1);
  int refusals = 0;
  for (const HostileCase& c : HostileCases()) {
    // Rows that succeed have no refusal to translate.
    if (c.status == 0 || c.limits.addressSpace != 0) continue;
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Folder folder{dir.path()};
    // The setup may run frconv too; it does so in the default language, and Japanese is switched
    // on for the run under test.
    unsetenv("FRCONV_LANG");
    c.make(folder);
    setenv("FRCONV_LANG", "ja", 1);
    // Leaves the loop and not the test, so that the two variables are still removed below and do
    // not reach later tests.
    if (HasFatalFailure()) break;
    const Child run = RunChild(c.arguments, dir.path(), c.limits);
    // The status alone is compared: the expected messages of the table are in English.
    EXPECT_EQ(run.status, c.status) << run.err;
    ++refusals;
  }
  unsetenv("FRCONV_LANG");
  unsetenv("FRCONV_UNTRANSLATED_LOG");
  // Keeps the test from passing on nothing, should the filter above or the table change.
  EXPECT_GT(refusals, 40);
  // The log is read only when the check fails, since GoogleTest evaluates the streamed part in
  // that case alone.
  EXPECT_FALSE(test::FileExists(untranslated)) << "said in English only:\n" << Slurp(untranslated);
}

// ---- interruptions ---------------------------------------------------------------------

// A 2040 x 2040 encode interrupted at random points: the destination is always the old or
// the new file, with its mode, and nothing else is ever left in the folder.
// (The folder is on a file system with O_TMPFILE, as /tmp is here.)
TEST(FrconvInterrupted, LeavesTheOldOrTheNewFileAndNothingElse) {
  TempDir dir;
  const Folder folder{dir.path()};
  WriteFileBytes(folder.Path("large.bmp"), LargestPicture());
  // The new file, made once in a folder of its own.
  std::string mode4Content;
  {
    // Made elsewhere, so that the folder under test holds just the picture and the one destination
    // from the start.
    TempDir other;
    WriteFileBytes(other.Path("large.bmp"), ReadFileBytes(folder.Path("large.bmp")));
    const Child made = RunChild({"encode", "-q", "-m", "4", "large.bmp"}, other.path());
    ASSERT_EQ(made.status, 0) << made.err;
    mode4Content = Slurp(other.Path("large.fr"));
  }
  folder.Frconv({"encode", "-q", "-m", "5", "large.bmp"});
  // Differs from the 0644 that a new file would get under umask 022, so a run that lost the mode
  // is noticed at the end of a round.
  ASSERT_EQ(chmod(folder.Path("large.fr").c_str(), 0640), 0);
  const std::string mode5Content = Slurp(folder.Path("large.fr"));
  const std::string picture = Slurp(folder.Path("large.bmp"));

  // How long a whole run takes, to kill within it.
  const double start = Seconds();
  // A repeat over the existing file, so that the time measured includes replacing a destination,
  // as in the interrupted runs.
  folder.Frconv({"encode", "-q", "-m", "5", "large.bmp"});
  const double runSeconds = Seconds() - start;

  // 36 kills and 8 of each of the three other signals make 60 rounds. SIGKILL has the largest
  // share because it cannot be caught and gives frconv no chance to clean up.
  std::vector<int> signals(36, SIGKILL);
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    for (int i = 0; i < 8; ++i) signals.push_back(signal);
  // A new order and new delays in each run of the test; the seed appears in the trace of a failure
  // so that the sequence can be made again.
  const unsigned seed = unsigned(time(nullptr));
  std::mt19937 random(seed);
  std::shuffle(signals.begin(), signals.end(), random);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (size_t i = 0; i < signals.size(); ++i) {
    // Each run writes the mode the file does not hold now: mode 4 over mode 5 and back.
    const std::string old = Slurp(folder.Path("large.fr"));
    // Needed because an interrupted round may or may not have replaced the file, so the mode
    // cannot simply alternate.
    const bool toMode4 = old == mode5Content;
    const std::string& wanted = toMode4 ? mode4Content : mode5Content;
    TempDir logs;
    const pid_t pid = StartFrconv({"encode", "-q", "-m", toMode4 ? "4" : "5", "large.bmp"},
                                  dir.path(), logs.path(), {});
    // From 0 to 1.2 times a whole run, in microseconds: a run of 0.05 s gives up to 60000. The
    // last part lets some signals come after the work is done.
    const auto delayUs = std::uniform_int_distribution<long>(0, long(runSeconds * 1.2e6))(random);
    usleep(useconds_t(delayUs));
    // The child has not been waited for yet, so its pid cannot have passed to another process,
    // even if it has already ended.
    kill(pid, signals[i]);
    const Child run = Reap(pid, logs.path(), HANG_SECONDS);
    SCOPED_TRACE("kill " + std::to_string(i) + " with signal " + std::to_string(signals[i]) +
                 " after " + std::to_string(delayUs) + " us");
    ASSERT_FALSE(run.hung);
    // Ended by the signal, or done before it came.
    EXPECT_TRUE(run.signal == signals[i] || (run.exited && run.status == 0))
        << run.signal << " " << run.status << " " << run.err;
    const std::string now = Slurp(folder.Path("large.fr"));
    // The modes give different bytes, so equality with one of the two whole files rules out a
    // mixed or cut one.
    ASSERT_TRUE(now == old || now == wanted) << "a damaged file of " << now.size() << " bytes";
    std::vector<std::string> entries = dir.Entries();
    // kill -9 between naming the complete file and the rename leaves it under its hidden
    // name, or, just after the exchange that replaces the destination, the old file under
    // that name; nothing else may be left, and the next run removes it.
    const std::regex leftName("\\.large\\.fr\\.frsave-" + std::to_string(pid) +
                              "-[0-9a-f]+-[0-9a-f]+");
    const auto left = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) {
      return std::regex_match(e, leftName);
    });
    // A leftover is accepted after SIGKILL alone. After the other signals the plain comparison of
    // the entries below applies, so frconv has to clean up on its own.
    if (signals[i] == SIGKILL && left != entries.end()) {
      const std::string leftContent = Slurp(folder.Path(*left));
      EXPECT_TRUE(leftContent == wanted || (leftContent == old && now == wanted))
          << *left << " is neither the complete new file nor the old one it replaced";
      entries.erase(left);
      EXPECT_EQ(entries, (std::vector<std::string>{"large.bmp", "large.fr"}));
      // This run must clear away the leftover. It also puts mode 5 into the destination, which the
      // next round sees when it reads the file afresh.
      folder.Frconv({"encode", "-q", "-m", "5", "large.bmp"});
      entries = dir.Entries();
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"large.bmp", "large.fr"}));
    struct stat info {};
    stat(folder.Path("large.fr").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Slurp(folder.Path("large.bmp")), picture);
  }
}

// What killed runs left beside a destination, planted: the next run into it removes the
// complete files of dead writers of that destination, and nothing else.
TEST(FrconvInterrupted, TheNextRunRemovesWhatDeadWritersOfItsDestinationLeft) {
  // A child that ends at once supplies a process number that did exist and belongs to no running
  // writer.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  int status = 0;
  // Until it is waited for, the child is a zombie whose number still counts as existing, and its
  // file could pass for that of a live writer.
  ASSERT_EQ(waitpid(ended, &status, 0), ended);
  // This test's own number serves as the live writer, since the test is sure to run throughout.
  const std::string dead = std::to_string(ended), live = std::to_string(getpid());
  TempDir dir;
  const Folder folder{dir.path()};
  folder.Copy("ramp4.png", "art.png");
  const std::vector<std::string> removed = {".art.fr.frsave-" + dead + "-3b9ac9ff-0"};
  // Each name differs from the removable one in one respect: a writer that lives, another
  // destination, a tail that does not have the form of two hexadecimal numbers. The last is an
  // unrelated hidden file.
  const std::vector<std::string> kept = {".art.fr.frsave-" + live + "-3b9ac9ff-0",
                                         ".art.png.frsave-" + dead + "-3b9ac9ff-0",
                                         ".art.fr.frsave-" + dead + "-notours", ".hidden"};
  for (const std::string& name : removed) folder.Text(name, "FR left by a killed run");
  for (const std::string& name : kept) folder.Text(name, "not to be touched");

  const Child run = RunChild({"encode", "-q", "art.png"}, dir.path());

  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"art.fr", "art.png"});
  // Entries() gives sorted names, so the expected list has to be sorted as well.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Entries(), expected);
  for (const std::string& name : kept) EXPECT_EQ(Slurp(folder.Path(name)), "not to be touched");
}

// Two runs writing the same destination at once: it ends as one of their files, whole.
TEST(FrconvRacing, TwoWritersLeaveOneWholeFileAndNothingElse) {
  TempDir dir;
  const Folder folder{dir.path()};
  WriteFileBytes(folder.Path("large.bmp"), LargestPicture());
  std::string mode4Content, mode5Content;
  {
    TempDir other;
    WriteFileBytes(other.Path("large.bmp"), ReadFileBytes(folder.Path("large.bmp")));
    // Both modes write the same large.fr in turn, so its content is read before the next pass
    // replaces it.
    for (const char* mode : {"4", "5"}) {
      const Child made = RunChild({"encode", "-q", "-m", mode, "large.bmp"}, other.path());
      ASSERT_EQ(made.status, 0) << made.err;
      (mode[0] == '4' ? mode4Content : mode5Content) = Slurp(other.Path("large.fr"));
    }
  }
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The log names within a folder are fixed, so two runs at once need a folder each.
    TempDir logs4, logs5;
    // The second run starts without waiting for the first. In the first round they compete to
    // create the file, in later ones to replace it.
    const pid_t first = StartFrconv({"encode", "-q", "-m", "4", "large.bmp"}, dir.path(),
                                    logs4.path(), {});
    const pid_t second = StartFrconv({"encode", "-q", "-m", "5", "large.bmp"}, dir.path(),
                                     logs5.path(), {});
    const Child a = Reap(first, logs4.path(), HANG_SECONDS);
    const Child b = Reap(second, logs5.path(), HANG_SECONDS);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    // Also shows that neither run took the other's temporary file for a leftover or left its own.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"large.bmp", "large.fr"}));
    const std::string now = Slurp(folder.Path("large.fr"));
    EXPECT_TRUE(now == mode4Content || now == mode5Content) << "a mixed file of " << now.size();
  }
}

// The destination swapped again and again, by another process, between a regular file, a
// symbolic link to the input and a named pipe, while encodes write it: the input is never
// touched, whatever each run ends with.
TEST(FrconvRacing, ADestinationSwappedForALinkToTheInputNeverReachesTheInput) {
  TempDir dir;
  const Folder folder{dir.path()};
  folder.Copy("ramp4.png", "art.png");
  const std::string picture = Slurp(folder.Path("art.png"));
  const pid_t swapper = fork();
  // The child loops without end and does not return into the test framework; the parent ends it
  // with SIGKILL.
  if (swapper == 0) {
    const std::string link = folder.Path("swap.lnk"), file = folder.Path("swap.reg"),
                      pipe = folder.Path("swap.fifo"), destination = folder.Path("out.fr");
    for (unsigned round = 0;; ++round) {
      // The new object is made under a name of its own and then renamed over the destination,
      // which swaps it in one step: frconv meets a link, a pipe or a file, without a gap once the
      // first is in place.
      if (round % 3 == 0 && symlink("art.png", link.c_str()) == 0) rename(link.c_str(), destination.c_str());
      if (round % 3 == 1 && mkfifo(pipe.c_str(), 0644) == 0) rename(pipe.c_str(), destination.c_str());
      if (round % 3 == 2) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && close(fd) == 0) rename(file.c_str(), destination.c_str());
      }
    }
  }
  // Fails when the fork did not succeed, since the rest would test nothing without the other
  // process.
  ASSERT_GT(swapper, 0);
  int damaged = 0, written = 0, refused = 0;
  for (int run = 0; run < 300; ++run) {
    const Child encode = RunChild({"encode", "-q", "-o", "out.fr", "art.png"}, dir.path());
    // Opening a named pipe for writing waits for a reader, and here there is none, so a run caught
    // by the pipe would show up as hung.
    ASSERT_FALSE(encode.hung);
    ASSERT_TRUE(encode.exited) << "ended by signal " << encode.signal;
    (encode.status == 0 ? written : refused) += 1;
    // The picture is put back after damage, so that the count gives the number of runs that did
    // harm and not the first one over and over.
    if (Slurp(folder.Path("art.png")) != picture) {
      ++damaged;
      WriteFileBytes(folder.Path("art.png"), std::vector<uint8_t>(picture.begin(), picture.end()));
    }
  }
  kill(swapper, SIGKILL);
  // The folder is listed only after the swapper has gone, so nothing changes while it is read.
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(damaged, 0) << written << " written, " << refused << " refused";
  // The swapper may leave one of its own swap files behind, so the test looks for frconv's mark
  // instead of comparing the whole list.
  for (const std::string& name : dir.Entries())
    EXPECT_EQ(name.find(".frsave-"), std::string::npos) << "temporary file left: " << name;
}

// A run waiting on standard input, ended by each signal that ends a run: nothing is left in
// TMPDIR or beside the destination.
TEST(FrconvInterrupted, ARunWaitingOnStandardInputLeavesNothing) {
  // Signals that end a process by default and can be caught. SIGKILL is missing because it leaves
  // no chance to clean up.
  for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    TempDir dir, scratch, logs;
    const Folder folder{dir.path()};
    folder.Fifo("in");
    // Set before the fork so that the child inherits it, and after the three folders have been
    // made.
    setenv("TMPDIR", scratch.path().c_str(), 1);
    Limits limits;
    limits.standardInput = "in";
    const pid_t pid = StartFrconv({"decode", "-o", "x.png", "-"}, dir.path(), logs.path(), limits);
    unsetenv("TMPDIR");
    // The writer end, opened once the child has opened the reading end: it then waits on it.
    const int writer = open(folder.Path("in").c_str(), O_WRONLY);
    // Reaching this line shows that the child is past opening its standard input, since each
    // side's open of a pipe waits for the other.
    ASSERT_GE(writer, 0);
    // Two bytes and no end of file: the child can begin to read and then has to wait for more.
    ASSERT_EQ(write(writer, "FR", 2), 2);
    // Time for the exec and for the first read, so that the signal meets frconv while it waits and
    // not before it has started.
    usleep(50000);
    kill(pid, signal);
    const Child run = Reap(pid, logs.path(), HANG_SECONDS);
    // Closed only after the child has ended. An earlier close would be an end of input, and the
    // run could finish by itself before the signal.
    close(writer);
    // The process has to end by the signal itself, as its parent would see it; catching it and
    // leaving with an ordinary exit status does not pass.
    EXPECT_EQ(run.signal, signal);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{});
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in"});
  }
}

}  // namespace
}  // namespace fr::tooltest
