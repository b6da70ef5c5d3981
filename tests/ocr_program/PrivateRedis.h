#pragma once
// A redis-server of the test's own: on a unix socket in a folder of the test, no TCP
// port, nothing saved to disk; stopped when the object goes.
#include <sys/types.h>

#include <string>

namespace folvex::ocr_program::testing {

class PrivateRedis {
 public:
  // Starts the server in folder and waits until it answers; Running() tells whether it
  // does (false when redis-server is not installed or did not start).
  explicit PrivateRedis(const std::string& folder);
  ~PrivateRedis();
  PrivateRedis(const PrivateRedis&) = delete;
  PrivateRedis& operator=(const PrivateRedis&) = delete;

  bool Running() const { return pid_ > 0; }
  std::string Url() const { return "unix:" + socket_; }
  // redis-cli's answer to one command (its words quoted for the shell by the caller).
  std::string Ask(const std::string& command) const;
  void Stop();

 private:
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace folvex::ocr_program::testing
