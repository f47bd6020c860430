// The update folder of the production station, checked as the single-unit dialog checks it
// before anything runs: the control file must be read (else string 1002), its block range must
// be one the image and its sums can serve (else string 1002), and the image must load (the
// loader shows string 1005). The image is read once for every unit of the session.
#pragma once

#include <optional>
#include <string_view>

#include "update/batch_run.h"
#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/update_descriptor.h"

namespace vlx {

struct StationFolder {
  UpdateDescriptor descriptor;  // title with the caption suffix, as the dialog's title shows it
  BatchImage image;
};

// The folder ready for the station, or none after the box that says what is wrong.
std::optional<StationFolder> PrepareStationFolder(ProgramFiles& files, std::u16string_view folder,
                                                  OperatorMessages& messages);

}  // namespace vlx
