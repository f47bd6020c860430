// A port library in front of another that can hold the update worker: the first write made
// by a thread other than the one that created it waits until the test releases it. The GUI
// thread meanwhile sits in the controller's wait loop, so a test sees the dialog mid-run.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/port_library.h"

namespace vlx::gui_test {

class GatedPortLibrary final : public PortLibrary {
 public:
  explicit GatedPortLibrary(PortLibrary& inner);
  ~GatedPortLibrary() override;

  // Holds the `nth` worker write from now on (1: the next one) until Release.
  void Arm(int nth = 1);
  // Every open from the `nth` one on (counted from 1 over all threads) fails.
  void FailOpensFrom(int nth);
  // True while a worker write is being held.
  bool Holding() const;
  void Release();

  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                       std::span<std::uint8_t, kPortTableSize> table) override;
  std::string DeviceName(std::int32_t port) const override { return inner_.DeviceName(port); }
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue, std::int32_t tx_queue,
                                      std::int32_t line_speed, PortHandle& handle) override;
  PortResult OpenDevice(std::string_view device, std::int32_t rx_queue, std::int32_t tx_queue,
                        std::int32_t line_speed, PortHandle& handle) override;
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override;
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override;
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override;
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override;
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override;

 private:
  PortLibrary& inner_;
  const std::thread::id owner_thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  int writes_to_hold_ = 0;  // 0: none armed
  bool holding_ = false;
  int opens_ = 0;
  int fail_opens_from_ = 0;
};

}  // namespace vlx::gui_test
