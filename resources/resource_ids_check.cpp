// The resource script numbers its strings through resource.h; the engine through
// update/string_ids.h. Both must name the same strings.
#include "resources/resource.h"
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
static_assert(IDS_IMAGE_IN_USE == kStrImageInUse);
static_assert(IDS_NO_FOLDER_CHOSEN == kStrNoFolderChosen);
static_assert(IDS_SESSION_WAIT == kStrSessionWait);
static_assert(IDS_REMEDY_PERMISSION == kStrRemedyPermission);
static_assert(IDS_REMEDY_BUSY == kStrRemedyBusy);
static_assert(IDS_REMEDY_NO_DEVICE == kStrRemedyNoDevice);
static_assert(IDS_REMEDY_OTHER == kStrRemedyOther);
static_assert(IDS_CODE_REOPEN == kStrCodeReopen);
static_assert(IDS_CODE_RANGE_REFUSED == kStrCodeRangeRefused);
static_assert(IDS_CODE_FLUSH == kStrCodeFlush);
static_assert(IDS_CODE_WRITE == kStrCodeWrite);
static_assert(IDS_CODE_NO_ANSWER == kStrCodeNoAnswer);
static_assert(IDS_CODE_START_BYTE == kStrCodeStartByte);
static_assert(IDS_CODE_COMMAND_BYTE == kStrCodeCommandByte);
static_assert(IDS_CODE_STATUS_09 == kStrCodeStatus09);
static_assert(IDS_CODE_STATUS_0F == kStrCodeStatus0F);
static_assert(IDS_CODE_STATUS_NAK == kStrCodeStatusNak);
static_assert(IDS_CODE_STATUS_OTHER == kStrCodeStatusOther);
static_assert(IDS_CODE_SUM == kStrCodeSum);
static_assert(IDS_CODE_ANSWER_TOO_LARGE == kStrCodeAnswerTooLarge);
static_assert(IDS_CODE_INNER_HEADER_SHORT == kStrCodeInnerHeaderShort);
static_assert(IDS_CODE_INNER_LENGTH_OVERRUN == kStrCodeInnerLengthOverrun);
static_assert(IDS_CODE_UNKNOWN == kStrCodeUnknown);
static_assert(IDS_ADVICE_LINK == kStrAdviceLink);
static_assert(IDS_ADVICE_REFUSED == kStrAdviceRefused);
static_assert(IDS_ADVICE_GARBLED == kStrAdviceGarbled);
static_assert(IDS_ADVICE_FILES == kStrAdviceFiles);
static_assert(IDS_FILE_CANNOT_OPEN == kStrFileCannotOpen);
static_assert(IDS_FILE_READ_FAILED == kStrFileReadFailed);
static_assert(IDS_FILE_PATH_TOO_LONG == kStrFilePathTooLong);
static_assert(IDS_FILE_TOO_LARGE == kStrFileTooLarge);
static_assert(IDS_IMAGE_TOO_SHORT == kStrImageTooShort);
static_assert(IDS_NO_UPDATE_FOLDER == kStrNoUpdateFolder);
static_assert(IDS_BLOCK_RANGE_OUTSIDE == kStrBlockRangeOutside);
static_assert(IDS_IMAGE_NOT_USABLE == kStrImageNotUsable);
static_assert(IDS_NO_SUCH_REGION == kStrNoSuchRegion);
static_assert(IDS_LIBRARY_TOO_LARGE == kStrLibraryTooLarge);
static_assert(IDS_REPORT_LOST == kStrReportLost);
static_assert(IDS_TRACE_LOST == kStrTraceLost);
static_assert(IDS_TRACE_CANNOT_OPEN == kStrTraceCannotOpen);
static_assert(IDS_FILE_IN_USE == kStrFileInUse);
static_assert(IDS_KEEP_TAB_IN_FRONT == kStrKeepTabInFront);
static_assert(IDS_STATION_CAPTION == kStrStationCaption);
static_assert(IDS_STATION_FOLDER == kStrStationFolder);
static_assert(IDS_STATION_COL_DEVICE == kStrStationColumnDevice);
static_assert(IDS_STATION_COL_USB_SERIAL == kStrStationColumnUsbSerial);
static_assert(IDS_STATION_COL_SERIAL == kStrStationColumnSerial);
static_assert(IDS_STATION_COL_REGION == kStrStationColumnRegion);
static_assert(IDS_STATION_COL_STEP == kStrStationColumnStep);
static_assert(IDS_STATION_COL_PROGRESS == kStrStationColumnProgress);
static_assert(IDS_STATION_COL_TIME_LEFT == kStrStationColumnTimeLeft);
static_assert(IDS_STATION_COL_RESULT == kStrStationColumnResult);
static_assert(IDS_STATION_START_ALL == kStrStationStartAll);
static_assert(IDS_STATION_RERUN_FAILED == kStrStationRerunFailed);
static_assert(IDS_STATION_AUTOMATIC == kStrStationAutomatic);
static_assert(IDS_STATION_RERUN_SELECTED == kStrStationRerunSelected);
static_assert(IDS_STATION_REPORT == kStrStationReport);
static_assert(IDS_STATION_WAITING == kStrStationWaiting);
static_assert(IDS_STATION_IDENTIFYING == kStrStationIdentifying);
static_assert(IDS_STATION_UPDATING == kStrStationUpdating);
static_assert(IDS_STATION_SUCCEEDED == kStrStationSucceeded);
static_assert(IDS_STATION_FAILED == kStrStationFailed);
static_assert(IDS_STATION_SKIPPED == kStrStationSkipped);
static_assert(IDS_STATION_ALREADY_DONE == kStrStationAlreadyDone);
static_assert(IDS_STATION_UNPLUGGED == kStrStationUnplugged);
static_assert(IDS_STATION_CODE == kStrStationCode);
static_assert(IDS_STATION_NO_MONITOR == kStrStationNoMonitor);
static_assert(IDS_STATION_HISTORY_PROBLEM == kStrStationHistoryProblem);

}  // namespace
}  // namespace vlx
