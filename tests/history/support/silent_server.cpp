#include "tests/history/support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vlx::test {
namespace {

constexpr int kPort = 5432;

}  // namespace

SilentServer::SilentServer(Transport transport) {
  if (transport == Transport::kTcpLoopback) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(socket_, 16) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      close(socket_);
      socket_ = -1;
      return;
    }
    port_ = ntohs(address.sin_port);
    return;
  }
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

std::string SilentServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string SilentServer::url() const {
  if (port_ != 0) return "postgresql://vlx@" + address() + "/postgres";
  return "postgresql://vlx@/postgres?host=" + folder_.path().string() + "&port=" + std::to_string(kPort);
}

bool SilentServer::WaitForCaller(std::chrono::milliseconds limit) {
  pollfd waiting{socket_, POLLIN, 0};
  return poll(&waiting, 1, static_cast<int>(limit.count())) == 1;
}

}  // namespace vlx::test
