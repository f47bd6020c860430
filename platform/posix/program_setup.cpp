#include "platform/posix/program_setup.h"

#include "platform/posix/posix_port_library.h"

namespace vlx {

std::unique_ptr<PortLibrary> MakePortLibrary() { return std::make_unique<PosixPortLibrary>(); }

}  // namespace vlx
