// A server that takes connections and never answers: to a client it looks like a factory
// database on a network that has stopped carrying replies. Listens on a Unix socket in a
// temporary folder, or on a TCP port of the loopback interface; connections are accepted
// (the system completes them in the backlog) and wait there, unanswered, until it goes.
#pragma once

#include <chrono>
#include <string>

#include "tests/common/temp_folder.h"

namespace vlx::test {

class SilentServer {
 public:
  enum class Transport { kUnixSocket, kTcpLoopback };
  explicit SilentServer(Transport transport = Transport::kUnixSocket);
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool listening() const { return socket_ >= 0; }
  // A postgresql:// URL that reaches this server.
  std::string url() const;
  // host:port, for a URL that names several servers (TCP only).
  std::string address() const;
  // Waits until a client has connected; false when none has after `limit`.
  bool WaitForCaller(std::chrono::milliseconds limit);

 private:
  TempFolder folder_;
  int socket_ = -1;
  int port_ = 0;  // TCP only
};

}  // namespace vlx::test
