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

  // Holds the next worker write (until Release).
  void Arm();
  // True while a worker write is being held.
  bool Holding() const;
  void Release();

  std::int32_t VexaUsbSerialEx_CheckPort(std::u16string_view usb_id,
                                         std::span<std::uint8_t, kPortTableSize> table) override;
  std::int32_t VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx_queue,
                                        std::int32_t tx_queue, std::int32_t line_speed,
                                        PortHandle& handle) override;
  std::int32_t VexaUsbSerialEx_CloseComm(PortHandle handle) override;
  std::int32_t VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override;
  std::int32_t VexaUsbSerialEx_WriteComm(PortHandle handle,
                                         std::span<const std::uint8_t> bytes) override;
  std::int32_t VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override;

 private:
  PortLibrary& inner_;
  const std::thread::id owner_thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool armed_ = false;
  bool holding_ = false;
};

}  // namespace vlx::gui_test
