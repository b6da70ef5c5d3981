#pragma once
// SIGTERM and SIGINT (a desktop logging out, Ctrl+C) handled on the GUI thread: the
// signal handler only writes the signal's number into a pipe that the event loop
// watches. SIGUSR1, sent by a second start of the station, asks to show the window.
#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace folvex {

class TerminationSignals : public QObject {
 public:
  // onSignal runs on the GUI thread, once per SIGTERM or SIGINT received; onShow once per
  // SIGUSR1. One instance at a time.
  explicit TerminationSignals(std::function<void()> onSignal, std::function<void()> onShow = {});
  ~TerminationSignals() override;  // puts the previous handlers back
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  std::function<void()> onShow_;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
  struct sigaction previousUsr1_ {};
};

}  // namespace folvex
