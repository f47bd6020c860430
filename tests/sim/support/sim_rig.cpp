/*
 * Builds the bytes and requests the simulator's tests share and drives an update through a SimRig.
 * Hex and Le32 make byte strings. TestImage and BlockSums make a 32-block image of 1024 bytes per
 * block and the per-block byte sums that verify requests carry. SimRig opens, flushes and
 * exchanges with the in-process unit. DriveUpdate sends the update's requests in a fixed order and
 * keeps every result, so a test can check each step.
 */
#include "support/sim_rig.h"

#include <gtest/gtest.h>

#include "link/frame.h"
#include "sim/commands.h"

namespace vlx::simtest {

Bytes Hex(std::string_view text) {
  Bytes out;
  int nibbles = 0;
  std::uint8_t value = 0;
  // Characters that are not hex digits are skipped, so spaces separate bytes freely and a lone
  // trailing nibble is dropped. For example, "01 EF" gives 0x01, 0xEF.
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) continue;
    value = static_cast<std::uint8_t>((value << 4) | digit);
    if (++nibbles == 2) {
      out.push_back(value);
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

Bytes TestImage(std::uint8_t seed) {
  // A small linear congruential generator: every block gets content and a sum of its own.
  Bytes image(32 * 1024);
  std::uint32_t x = seed;
  for (std::uint8_t& b : image) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 of each generator state make one byte. Different seeds, such as 1 and 5, give
    // different images.
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return image;
}

std::uint32_t SumOf(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  // Wraps modulo 2^32, though a 1024-byte block sums to at most 261120.
  for (const std::uint8_t b : bytes) sum += b;
  return sum;
}

std::array<std::uint32_t, 32> BlockSums(std::span<const std::uint8_t> image) {
  std::array<std::uint32_t, 32> sums{};
  // Block b covers bytes b*1024 up to b*1024+1023, so the image must hold at least 32 KiB.
  for (std::size_t b = 0; b < sums.size(); ++b) sums[b] = SumOf(image.subspan(b * 1024, 1024));
  return sums;
}

Bytes Le32(std::uint32_t value) {
  // Low byte first: 0x31234567 gives 67 45 23 31.
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

void SimRig::Open() {
  ASSERT_TRUE(ports.VexaUsbSerialEx_OpenComm(ports.unit_port(), kQueueSize, kQueueSize, kLineSpeed, handle).ok());
  ports.VexaUsbSerialEx_FlushComm(handle, kFlushReceive);
  ports.VexaUsbSerialEx_FlushComm(handle, kFlushTransmit);
}

void SimRig::Close() { ports.VexaUsbSerialEx_CloseComm(handle); }

std::int32_t SimRig::Exchange(std::span<const std::uint8_t> request, Bytes* data) {
  Bytes receive(70000);
  const std::int32_t r = ExchangeFrame(io(), request, receive);
  // data receives only the r bytes actually answered. A negative r leaves it untouched.
  if (data != nullptr && r >= 0) data->assign(receive.begin(), receive.begin() + r);
  return r;
}

std::int32_t SimRig::ExchangeRf(std::span<const std::uint8_t> inner_request, Bytes* data) {
  Bytes receive(kRfReceiveArea);
  const std::int32_t r = ExchangeRfFrame(io(), inner_request, receive);
  // A result of at least 7 yields data made of the first r-7 received bytes; for example, r = 11
  // keeps 4 bytes.
  if (data != nullptr && r >= 7) {
    data->assign(receive.begin(), receive.begin() + (r - 7));
  }
  return r;
}

DriverResult DriveUpdate(SimRig& rig, std::span<const std::uint8_t> image, std::int32_t first,
                         std::int32_t end,
                         const std::vector<std::pair<std::uint8_t, std::uint32_t>>& verify_sums) {
  DriverResult out;
  auto note = [&](std::int32_t r) {
    out.results.push_back(r);
    return r;
  };
  const auto sums = BlockSums(image);
  note(rig.Exchange(BuildRequest(sim::kCmdUpdateMode, 0x00, {})));
  note(rig.ExchangeRf(BuildRequest(sim::kCmdTestMode, 0x00, Hex("00 06 00 00"))));
  note(rig.ExchangeRf(BuildRequest(sim::kCmdFlashWriteMode, 0x00, Hex("00 04 03 09"))));
  Bytes flag;
  note(rig.ExchangeRf(BuildRequest(sim::kCmdBootFlag, 0x00, Hex("00 00 00 00")), &flag));
  // The flag is taken from byte 3 only when byte 2 is 0. Otherwise it stays 0 and blocks are
  // written unmapped.
  if (flag.size() >= 4 && flag[2] == 0) out.boot_flag = flag[3];

  for (std::int32_t i = first; i < end; ++i) {
    // Blocks 4 to 7, 29 and 30 are never written by the driver.
    if ((i >= 4 && i <= 7) || i == 29 || i == 30) continue;
    // With a nonzero boot flag, image block 2 goes into flash block 6.
    const std::int32_t flash = (i <= 3 && out.boot_flag != 0) ? i + 4 : i;
    note(rig.ExchangeRf(BuildRequest(sim::kCmdWriteBlock, static_cast<std::uint8_t>(flash),
                                     image.subspan(static_cast<std::size_t>(i) * 1024, 1024))));
  }
  for (std::int32_t j = first; j < end; ++j) {
    std::int32_t index = j;
    // Verification is per flash block j. With the flag set, flash block 5 is checked against image
    // block 1's sum and flash block 1 against image block 5's.
    if (out.boot_flag != 0 && j <= 7) index = j <= 3 ? j + 4 : j - 4;
    std::uint32_t sum = sums[static_cast<std::size_t>(index)];
    for (const auto& [block, replacement] : verify_sums) {
      // An override for the same block wins, and the last matching pair counts if a block is
      // listed twice.
      if (block == j) sum = replacement;
    }
    note(rig.ExchangeRf(BuildRequest(sim::kCmdVerifyBlock, static_cast<std::uint8_t>(j), Le32(sum))));
  }
  note(rig.ExchangeRf(BuildRequest(sim::kCmdBootSwap, 0x00, Hex("00 00 00 00"))));
  // last holds End Flash Write's result alone, while results also gets the closing exchange after
  // it.
  out.last = note(rig.ExchangeRf(BuildRequest(sim::kCmdFlashWriteEnd, 0x00, Hex("00 04 03 09"))));
  note(rig.Exchange(BuildRequest(sim::kCmdClosing, 0x00, Bytes{'V', 'L', 'X', 'R', 'F', '8', '8', '0'})));
  return out;
}

}  // namespace vlx::simtest
