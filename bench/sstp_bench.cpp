// With no mascot listening, a remark should cost at most twice a bare refused connect to the
// same port: the remark's own steps (lookup, socket set-up, the budgeted wait) must stay small
// beside the refusal itself. Run with nothing on 127.0.0.1:11000.
//
//   build/<dir>/sstp_bench
//
// RefusedConnect and RemarkNothingListening measure each on its own; Paired alternates the two
// in one loop, so that both see the same machine state, and reports their ratio (goal: <= 2).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "sstp.h"

namespace {

constexpr char kSender[] = "bench";
constexpr char kScript[] = "\\s0\\uremark\\n\\n\\h\\w7text";

// socket, blocking connect to the mascot's port, close: what a refusal costs at the least.
bool RefusedConnect() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(fr::SSTP_PORT);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
  close(fd);
  return refused;
}

double NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

bool NothingListens(benchmark::State& state) {
  if (RefusedConnect()) return true;
  state.SkipWithError("something listens on 127.0.0.1:11000; stop it and run again");
  return false;
}

void BM_RefusedConnect(benchmark::State& state) {
  if (!NothingListens(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(RefusedConnect());
}
BENCHMARK(BM_RefusedConnect);

void BM_RemarkNothingListening(benchmark::State& state) {
  if (!NothingListens(state)) return;
  for (auto _ : state) fr::SstpNotify(kSender, kScript);
}
BENCHMARK(BM_RemarkNothingListening);

void BM_Paired(benchmark::State& state) {
  if (!NothingListens(state)) return;
  double connectNs = 0, remarkNs = 0;
  for (auto _ : state) {
    const double t0 = NowNs();
    benchmark::DoNotOptimize(RefusedConnect());
    const double t1 = NowNs();
    fr::SstpNotify(kSender, kScript);
    const double t2 = NowNs();
    connectNs += t1 - t0;
    remarkNs += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["connect_us"] = connectNs / n / 1000;
  state.counters["remark_us"] = remarkNs / n / 1000;
  state.counters["ratio"] = remarkNs / connectNs;
  state.counters["within_goal"] = remarkNs <= 2 * connectNs ? 1 : 0;
}
BENCHMARK(BM_Paired);

}  // namespace

BENCHMARK_MAIN();
