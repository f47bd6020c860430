// Feeds arbitrary device answers through both exchanges. The input is split into read
// deliveries: each chunk is introduced by one byte giving its length (0 = a read that
// returns nothing, 0xFF = a failing read), so torn headers and short rests are reachable.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/exchange.h"
#include "tests/link/support/scripted_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool pass_through = (data[0] & 1) != 0;
  const std::size_t receive_size = data[0] >> 1;  // 0..127: also exercises tiny buffers
  vlx::FakeClock clock;
  vlx::test::ScriptedPort port(clock);
  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t n = data[at++];
    if (n == 0) {
      port.Nothing();
    } else if (n == 0xFF) {
      port.Fail();
    } else {
      const std::size_t take = std::min<std::size_t>(n, size - at);
      port.Deliver(std::vector<std::uint8_t>(data + at, data + at + take));
      at += take;
    }
  }
  std::vector<std::uint8_t> receive(receive_size);
  const vlx::LinkIo io{port, clock, 1};
  if (pass_through) {
    const std::uint8_t inner[] = {0x01, 0xD7, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    vlx::ExchangeRfFrame(io, inner, receive);
  } else {
    const std::uint8_t request[] = {0x01, 0xEF, 0x00, 0x00, 0x00};
    vlx::ExchangeFrame(io, request, receive);
  }
  return 0;
}
