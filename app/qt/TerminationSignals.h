#pragma once
// SIGTERM and SIGINT (a desktop logging out, Ctrl+C) handled on the GUI thread: the
// signal handler only writes a byte into a pipe that the event loop watches.
#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace folvex {

class TerminationSignals : public QObject {
 public:
  // onSignal runs on the GUI thread, once per signal received. One instance at a time.
  explicit TerminationSignals(std::function<void()> onSignal);
  ~TerminationSignals() override;  // puts the previous handlers back
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
};

}  // namespace folvex
