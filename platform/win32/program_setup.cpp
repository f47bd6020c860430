/*
 * Supplies the Windows port library, a ComPortLibrary owned by the caller.
 */
#include "platform/win32/program_setup.h"

#include "platform/win32/com_port_library.h"

namespace vlx {

std::unique_ptr<PortLibrary> MakePortLibrary() { return std::make_unique<ComPortLibrary>(); }

}  // namespace vlx
