// The resource script numbers its strings through resource.h; the engine through
// update/string_ids.h. Both must name the same strings.
#include "app/resource.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

static_assert(IDS_ABOUTBOX == kStrAboutCommand);
static_assert(IDS_CAPTION == kStrCaption);
static_assert(IDS_IDLE_PROMPT == kStrIdlePrompt);
static_assert(IDS_NO_UNIT == kStrNoUnit);
static_assert(IDS_SEVERAL_UNITS == kStrSeveralUnits);
static_assert(IDS_BAD_CONTROL_FILE == kStrBadControlFile);
static_assert(IDS_FAILURE_FORMAT == kStrFailureFormat);
static_assert(IDS_SUCCESS == kStrSuccess);
static_assert(IDS_IMAGE_NOT_LOADED == kStrImageNotLoaded);
static_assert(IDS_OPEN_ERROR == kStrOpenError);
static_assert(IDS_UPDATING == kStrUpdating);
static_assert(IDS_WRONG_REGION == kStrWrongRegion);
static_assert(IDS_NO_SERIAL_NUMBER == kStrNoSerialNumber);
static_assert(IDS_CHOOSE_FOLDER == kStrChooseFolder);

}  // namespace
}  // namespace vlx
