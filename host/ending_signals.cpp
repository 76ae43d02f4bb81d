// The ending signals' handler.
#include "host/ending_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace host {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction g_previous[std::size(kEndingSignals)];

// Slots rather than a container: the handler reads them without a lock or an allocation.
std::atomic<SignalCleanup> g_cleanups[4];

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  for (auto& slot : g_cleanups)
    if (const SignalCleanup cleanup = slot.load()) cleanup();
  errno = saved_errno;
  // SA_RESETHAND has put the default action back and SA_NODEFER leaves the signal unblocked:
  // this ends the process now, by the signal that was sent.
  raise(sig);
}

}  // namespace

EndingSignals::EndingSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &action, nullptr);
  }
}

EndingSignals::~EndingSignals() {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
}

void AddSignalCleanup(SignalCleanup cleanup) {
  for (auto& slot : g_cleanups)
    if (slot.load() == cleanup) return;
  for (auto& slot : g_cleanups) {
    SignalCleanup empty = nullptr;
    if (slot.compare_exchange_strong(empty, cleanup)) return;
  }
}

void RemoveSignalCleanup(SignalCleanup cleanup) {
  for (auto& slot : g_cleanups) {
    SignalCleanup expected = cleanup;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

}  // namespace host
