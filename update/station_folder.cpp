#include "update/station_folder.h"

#include "update/control_file.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"

namespace vlx {

std::optional<StationFolder> PrepareStationFolder(ProgramFiles& files, std::u16string_view folder,
                                                  OperatorMessages& messages) {
  StationFolder prepared;
  if (ReadUpdateControlFile(files, folder, messages, prepared.descriptor) < 0 ||
      CheckBlockRange(prepared.descriptor) != BlockRangeProblem::kOk) {
    messages.MessageBox(messages.LoadResString(kStrBadControlFile), MB_ICONINFORMATION);
    return std::nullopt;
  }
  if (!LoadBatchImage(files, folder, messages, prepared.descriptor, prepared.image)) return std::nullopt;
  return prepared;
}

}  // namespace vlx
