#include "tests/history/support/silent_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vlx::test {
namespace {

constexpr int kPort = 5432;

}  // namespace

SilentServer::SilentServer() {
  if (folder_.path().empty()) return;
  const std::string path = folder_.Join(".s.PGSQL." + std::to_string(kPort));
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(socket_, 16) != 0) {
    close(socket_);
    socket_ = -1;
  }
}

SilentServer::~SilentServer() {
  if (socket_ >= 0) close(socket_);
}

std::string SilentServer::url() const {
  return "postgresql://vlx@/postgres?host=" + folder_.path().string() + "&port=" + std::to_string(kPort);
}

bool SilentServer::WaitForCaller(std::chrono::milliseconds limit) {
  pollfd waiting{socket_, POLLIN, 0};
  return poll(&waiting, 1, static_cast<int>(limit.count())) == 1;
}

}  // namespace vlx::test
