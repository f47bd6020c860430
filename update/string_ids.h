// Numbers of the strings of the string table that the engine and the windows use. The
// resource script's id header (resources/resource.h) carries the same numbers for the compiler of
// the resource script; resources/ checks at compile time that the two agree.
#pragma once

#include <cstdint>

namespace vlx {

inline constexpr std::uint32_t kStrAboutCommand = 101;    // text of the About command
inline constexpr std::uint32_t kStrCaption = 500;         // caption of every box; title suffix
inline constexpr std::uint32_t kStrIdlePrompt = 501;      // status line after start-up
inline constexpr std::uint32_t kStrNoUnit = 1000;
inline constexpr std::uint32_t kStrSeveralUnits = 1001;
inline constexpr std::uint32_t kStrBadControlFile = 1002;
inline constexpr std::uint32_t kStrFailureFormat = 1003;  // holds the placeholder %d
inline constexpr std::uint32_t kStrSuccess = 1004;
inline constexpr std::uint32_t kStrImageNotLoaded = 1005;
inline constexpr std::uint32_t kStrOpenError = 1006;
inline constexpr std::uint32_t kStrUpdating = 1007;
inline constexpr std::uint32_t kStrWrongRegion = 1010;
inline constexpr std::uint32_t kStrNoSerialNumber = 1011;
// Caption of the folder chooser of a desktop program that has no update files beside it.
inline constexpr std::uint32_t kStrChooseFolder = 1020;
// The folder chooser was cancelled: the desktop program ends without a run.
inline constexpr std::uint32_t kStrNoFolderChosen = 1030;
// Shown by the desktop session beside the program while a run keeps the session from ending.
inline constexpr std::uint32_t kStrSessionWait = 1031;

// What to do about a port that cannot be opened (the command-line updater).
inline constexpr std::uint32_t kStrRemedyPermission = 1100;
inline constexpr std::uint32_t kStrRemedyBusy = 1101;
inline constexpr std::uint32_t kStrRemedyNoDevice = 1102;
inline constexpr std::uint32_t kStrRemedyOther = 1103;

// What a failed run's code means, and what to try (the command-line updater).
inline constexpr std::uint32_t kStrCodeReopen = 1200;
inline constexpr std::uint32_t kStrCodeRangeRefused = 1201;
inline constexpr std::uint32_t kStrCodeFlush = 1202;
inline constexpr std::uint32_t kStrCodeWrite = 1203;
inline constexpr std::uint32_t kStrCodeNoAnswer = 1204;
inline constexpr std::uint32_t kStrCodeStartByte = 1205;
inline constexpr std::uint32_t kStrCodeCommandByte = 1206;
inline constexpr std::uint32_t kStrCodeStatus09 = 1207;
inline constexpr std::uint32_t kStrCodeStatus0F = 1208;
inline constexpr std::uint32_t kStrCodeStatusNak = 1209;
inline constexpr std::uint32_t kStrCodeStatusOther = 1210;
inline constexpr std::uint32_t kStrCodeSum = 1211;
inline constexpr std::uint32_t kStrCodeAnswerTooLarge = 1212;
inline constexpr std::uint32_t kStrCodeInnerHeaderShort = 1213;
inline constexpr std::uint32_t kStrCodeInnerLengthOverrun = 1214;
inline constexpr std::uint32_t kStrCodeUnknown = 1215;
inline constexpr std::uint32_t kStrAdviceLink = 1250;
inline constexpr std::uint32_t kStrAdviceRefused = 1251;
inline constexpr std::uint32_t kStrAdviceGarbled = 1252;
inline constexpr std::uint32_t kStrAdviceFiles = 1253;

// The firmware image is held by another program (a backup, another station) for longer than
// the reader waits.
inline constexpr std::uint32_t kStrImageInUse = 1310;

// Why a program file or an output file cannot be used (the command-line updater).
inline constexpr std::uint32_t kStrFileCannotOpen = 1320;
inline constexpr std::uint32_t kStrFileReadFailed = 1321;
inline constexpr std::uint32_t kStrFilePathTooLong = 1322;
inline constexpr std::uint32_t kStrFileTooLarge = 1323;
inline constexpr std::uint32_t kStrImageTooShort = 1324;
inline constexpr std::uint32_t kStrNoUpdateFolder = 1325;
inline constexpr std::uint32_t kStrBlockRangeOutside = 1326;
inline constexpr std::uint32_t kStrImageNotUsable = 1327;
inline constexpr std::uint32_t kStrNoSuchRegion = 1328;
inline constexpr std::uint32_t kStrLibraryTooLarge = 1329;
inline constexpr std::uint32_t kStrReportLost = 1330;
inline constexpr std::uint32_t kStrTraceLost = 1331;
inline constexpr std::uint32_t kStrTraceCannotOpen = 1332;
inline constexpr std::uint32_t kStrFileInUse = 1333;

// The browser updater, while a run is on and its tab is in the background: the page waits for
// the port's bytes on its own timers, which the browser throttles in a background tab.
inline constexpr std::uint32_t kStrKeepTabInFront = 1450;

// The production station's window.
inline constexpr std::uint32_t kStrStationCaption = 1550;
inline constexpr std::uint32_t kStrStationFolder = 1551;
inline constexpr std::uint32_t kStrStationColumnDevice = 1552;
inline constexpr std::uint32_t kStrStationColumnUsbSerial = 1553;
inline constexpr std::uint32_t kStrStationColumnSerial = 1554;
inline constexpr std::uint32_t kStrStationColumnRegion = 1555;
inline constexpr std::uint32_t kStrStationColumnStep = 1556;
inline constexpr std::uint32_t kStrStationColumnProgress = 1557;
inline constexpr std::uint32_t kStrStationColumnTimeLeft = 1558;
inline constexpr std::uint32_t kStrStationColumnResult = 1559;
inline constexpr std::uint32_t kStrStationStartAll = 1560;
inline constexpr std::uint32_t kStrStationRerunFailed = 1561;
inline constexpr std::uint32_t kStrStationAutomatic = 1562;
inline constexpr std::uint32_t kStrStationRerunSelected = 1563;
inline constexpr std::uint32_t kStrStationReport = 1564;
inline constexpr std::uint32_t kStrStationWaiting = 1570;
inline constexpr std::uint32_t kStrStationIdentifying = 1571;
inline constexpr std::uint32_t kStrStationUpdating = 1572;
inline constexpr std::uint32_t kStrStationSucceeded = 1573;
inline constexpr std::uint32_t kStrStationFailed = 1574;
inline constexpr std::uint32_t kStrStationSkipped = 1575;
inline constexpr std::uint32_t kStrStationAlreadyDone = 1576;
inline constexpr std::uint32_t kStrStationUnplugged = 1577;
inline constexpr std::uint32_t kStrStationCode = 1578;
inline constexpr std::uint32_t kStrStationNoMonitor = 1580;
inline constexpr std::uint32_t kStrStationHistoryProblem = 1581;

}  // namespace vlx
