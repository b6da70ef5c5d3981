#include "app/qt/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>

namespace folvex {

namespace {
int pipeEnds[2] = {-1, -1};

void OnSignal(int signal) {
  const int savedErrno = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
  errno = savedErrno;
}
}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, std::function<void()> onShow)
    : onSignal_(std::move(onSignal)), onShow_(std::move(onShow)) {
  if (pipeEnds[0] != -1) throw std::logic_error("TerminationSignals is already installed");
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("TerminationSignals: no pipe");
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // sigaction fails only for a signal number that does not exist; these all do.
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGUSR1, &action, &previousUsr1_);
}

TerminationSignals::~TerminationSignals() {
  // As above: valid signals, so the old handlers come back without fail.
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGUSR1, &previousUsr1_, nullptr);
  delete notifier_;
  close(pipeEnds[0]);  // the pipe carried only wake-up bytes: a close error loses nothing
  close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::Drain() {
  char bytes[16];
  ssize_t count = 0;
  while ((count = read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] != SIGUSR1)
        onSignal_();
      else if (onShow_)
        onShow_();
    }
  }
}

}  // namespace folvex
