#include "update/unit_thread.h"

#include <system_error>

namespace vlx {

bool StartUnitThread(std::thread& thread, const std::function<void()>& work, WithoutThread without) {
  try {
    thread = std::thread(work);
    return true;
  } catch (const std::system_error&) {
    if (without == WithoutThread::kLeave) return false;
  }
  work();
  return true;
}

}  // namespace vlx
