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

// Run findings, port faults, stop notices, --list lines, the desktop program's command-line
// errors and its lines on the session's end; %1..%9 are filled by FillPlaceholders (update/text_format.h).
inline constexpr std::uint32_t kStrWarning = 1400;
inline constexpr std::uint32_t kStrFindingRefused = 1401;
inline constexpr std::uint32_t kStrFindingRefusedBlock = 1402;
inline constexpr std::uint32_t kStrFindingSendingEnded = 1403;
inline constexpr std::uint32_t kStrFindingVerifyEnded = 1404;
inline constexpr std::uint32_t kStrFindingEmptyRange = 1405;
inline constexpr std::uint32_t kStrMayRunOldFirmware = 1406;
inline constexpr std::uint32_t kStrStopNotice = 1407;
inline constexpr std::uint32_t kStrPortFault = 1408;
inline constexpr std::uint32_t kStrPortOpSearch = 1409;
inline constexpr std::uint32_t kStrPortOpOpen = 1410;
inline constexpr std::uint32_t kStrPortOpFlush = 1411;
inline constexpr std::uint32_t kStrPortOpWrite = 1412;
inline constexpr std::uint32_t kStrPortOpRead = 1413;
inline constexpr std::uint32_t kStrPortUnknownHandle = 1414;
inline constexpr std::uint32_t kStrPortNoSuchPort = 1415;
inline constexpr std::uint32_t kStrPortNotFound = 1416;
inline constexpr std::uint32_t kStrPortNoPermission = 1417;
inline constexpr std::uint32_t kStrPortBusy = 1418;
inline constexpr std::uint32_t kStrPortBadSpeed = 1419;
inline constexpr std::uint32_t kStrPortNotSerial = 1420;
inline constexpr std::uint32_t kStrPortSetupFailed = 1421;
inline constexpr std::uint32_t kStrPortGone = 1422;
inline constexpr std::uint32_t kStrPortStalled = 1423;
inline constexpr std::uint32_t kStrPortBadIdentifier = 1424;
inline constexpr std::uint32_t kStrPortScanFailed = 1425;
inline constexpr std::uint32_t kStrPortTooLarge = 1426;
inline constexpr std::uint32_t kStrPortOther = 1427;
inline constexpr std::uint32_t kStrListNoUnit = 1428;
inline constexpr std::uint32_t kStrListOpenable = 1429;
inline constexpr std::uint32_t kStrListReserved = 1430;
inline constexpr std::uint32_t kStrListNotOpenable = 1431;
inline constexpr std::uint32_t kStrListRegionFits = 1432;
inline constexpr std::uint32_t kStrListRegionDoesNotFit = 1433;
inline constexpr std::uint32_t kStrListNotOpenedForSerial = 1434;
inline constexpr std::uint32_t kStrListNoSerial = 1435;
inline constexpr std::uint32_t kStrArgUnknownOption = 1436;
inline constexpr std::uint32_t kStrArgMissingValue = 1437;
inline constexpr std::uint32_t kStrArgOneValue = 1438;
inline constexpr std::uint32_t kStrArgUnexpected = 1439;
inline constexpr std::uint32_t kStrArgDirAndFile = 1440;
inline constexpr std::uint32_t kStrArgEmptyFile = 1441;
inline constexpr std::uint32_t kStrArgTryHelp = 1442;
inline constexpr std::uint32_t kStrLibraryCannotBeUsed = 1443;
inline constexpr std::uint32_t kStrBatchSucceeded = 1444;
inline constexpr std::uint32_t kStrBatchSkipped = 1445;
inline constexpr std::uint32_t kStrBatchFailed = 1446;
inline constexpr std::uint32_t kStrBatchSummary = 1447;
inline constexpr std::uint32_t kStrSessionEndDuringRun = 1448;
inline constexpr std::uint32_t kStrSessionWorkFinished = 1449;
// The browser updater, while a run is on and its tab is in the background: the page waits for
// the port's bytes on its own timers, which the browser throttles in a background tab.
inline constexpr std::uint32_t kStrKeepTabInFront = 1450;
// The browser updater's place for the update files: a folder (its button) or the two files.
inline constexpr std::uint32_t kStrPageChooseFiles = 1451;
inline constexpr std::uint32_t kStrPageChooseFolderButton = 1452;
// The command-line updater's usage errors; %1..%9 are filled by FillPlaceholders.
inline constexpr std::uint32_t kStrArgNotTogether = 1460;
inline constexpr std::uint32_t kStrArgNeeds = 1461;
inline constexpr std::uint32_t kStrArgBadSerial = 1462;
inline constexpr std::uint32_t kStrArgReportNeedsFile = 1463;
inline constexpr std::uint32_t kStrArgEmptyFolder = 1464;
inline constexpr std::uint32_t kStrArgEmptyDevice = 1465;
inline constexpr std::uint32_t kStrArgTraceOneUnit = 1466;
inline constexpr std::uint32_t kStrArgBadValue = 1467;

// The update history and the report of one unit's record, made from it.
inline constexpr std::uint32_t kStrHistoryNotWritten = 1500;
inline constexpr std::uint32_t kStrHistoryDamaged = 1501;
inline constexpr std::uint32_t kStrHistoryNotRead = 1502;
inline constexpr std::uint32_t kStrHistoryNewer = 1503;
inline constexpr std::uint32_t kStrHistoryNotKept = 1504;
inline constexpr std::uint32_t kStrHistoryNoRecord = 1505;
inline constexpr std::uint32_t kStrHistoryReportNotWritten = 1506;
inline constexpr std::uint32_t kStrHistoryBadDate = 1507;
inline constexpr std::uint32_t kStrArgHistoryDbAndNone = 1508;
inline constexpr std::uint32_t kStrUnitReportHeading = 1520;
inline constexpr std::uint32_t kStrUnitReportUnit = 1521;
inline constexpr std::uint32_t kStrUnitReportFirmware = 1522;
inline constexpr std::uint32_t kStrUnitReportResult = 1523;
inline constexpr std::uint32_t kStrUnitReportRun = 1524;
inline constexpr std::uint32_t kStrUnitReportSerial = 1525;
inline constexpr std::uint32_t kStrUnitReportRegion = 1526;
inline constexpr std::uint32_t kStrUnitReportDevice = 1527;
inline constexpr std::uint32_t kStrUnitReportUsbSerial = 1528;
inline constexpr std::uint32_t kStrUnitReportTitle = 1529;
inline constexpr std::uint32_t kStrUnitReportVersion = 1530;
inline constexpr std::uint32_t kStrUnitReportImageSha256 = 1531;
inline constexpr std::uint32_t kStrUnitReportBlockRange = 1532;
inline constexpr std::uint32_t kStrUnitReportSteps = 1533;
inline constexpr std::uint32_t kStrUnitReportBlocks = 1534;
inline constexpr std::uint32_t kStrUnitReportOutcome = 1535;
inline constexpr std::uint32_t kStrUnitReportCode = 1536;
inline constexpr std::uint32_t kStrUnitReportMeaning = 1537;
inline constexpr std::uint32_t kStrUnitReportAdvice = 1538;
inline constexpr std::uint32_t kStrUnitReportTime = 1539;
inline constexpr std::uint32_t kStrUnitReportDuration = 1540;
inline constexpr std::uint32_t kStrUnitReportHost = 1541;
inline constexpr std::uint32_t kStrUnitReportUser = 1542;
inline constexpr std::uint32_t kStrUnitReportProgram = 1543;
inline constexpr std::uint32_t kStrUnitReportStation = 1544;
inline constexpr std::uint32_t kStrUnitReportYes = 1545;
inline constexpr std::uint32_t kStrUnitReportNo = 1546;
inline constexpr std::uint32_t kStrUnitReportNotKnown = 1547;
inline constexpr std::uint32_t kStrUnitReportRecord = 1548;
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
inline constexpr std::uint32_t kStrStationCounts = 1582;
inline constexpr std::uint32_t kStrStationFactoryWaiting = 1583;
// The factory database's problems (which server or file, what happened, what to do; %1..%9
// filled by FillPlaceholders), and the desktop program's --station on a system without the station.
inline constexpr std::uint32_t kStrFactoryNotReached = 1590;
inline constexpr std::uint32_t kStrFactoryOutOfMemory = 1591;
inline constexpr std::uint32_t kStrFactoryNoPassword = 1592;
inline constexpr std::uint32_t kStrFactoryPasswordRefused = 1593;
inline constexpr std::uint32_t kStrFactoryNoTable = 1594;
inline constexpr std::uint32_t kStrFactoryNoUid = 1595;
inline constexpr std::uint32_t kStrFactoryNotSent = 1596;
inline constexpr std::uint32_t kStrFactoryNotRead = 1597;
inline constexpr std::uint32_t kStrFactoryMarksNotKept = 1598;
inline constexpr std::uint32_t kStrFactoryNoThread = 1599;
inline constexpr std::uint32_t kStrFactoryUrlNotPostgres = 1600;
inline constexpr std::uint32_t kStrFactoryUrlUnreadable = 1601;
inline constexpr std::uint32_t kStrFactoryUrlPassword = 1602;
inline constexpr std::uint32_t kStrFactorySettingsLine = 1603;
inline constexpr std::uint32_t kStrFactorySettingsTooLarge = 1604;
inline constexpr std::uint32_t kStrFactorySettingsNotRead = 1605;
inline constexpr std::uint32_t kStrFactoryNoReason = 1606;
inline constexpr std::uint32_t kStrStationNotOnWindows = 1607;

// What the Windows programs' history cannot do.
inline constexpr std::uint32_t kStrFactoryNotInWindows = 1610;
inline constexpr std::uint32_t kStrReportNoPdfInWindows = 1611;
// The --history listing (1700-1719).
inline constexpr std::uint32_t kStrHistoryColId = 1700;
inline constexpr std::uint32_t kStrHistoryColTime = 1701;
inline constexpr std::uint32_t kStrHistoryColSerial = 1702;
inline constexpr std::uint32_t kStrHistoryColRegion = 1703;
inline constexpr std::uint32_t kStrHistoryColDevice = 1704;
inline constexpr std::uint32_t kStrHistoryColVersion = 1705;
inline constexpr std::uint32_t kStrHistoryColOutcome = 1706;
inline constexpr std::uint32_t kStrHistoryColCode = 1707;
inline constexpr std::uint32_t kStrHistoryColVerified = 1708;
inline constexpr std::uint32_t kStrHistoryColSeconds = 1709;
inline constexpr std::uint32_t kStrHistoryColHost = 1710;
inline constexpr std::uint32_t kStrHistoryOneWarning = 1711;
inline constexpr std::uint32_t kStrHistoryWarnings = 1712;
inline constexpr std::uint32_t kStrHistoryStationHost = 1713;
inline constexpr std::uint32_t kStrHistoryNotAHistory = 1714;
inline constexpr std::uint32_t kStrHistoryNewerSchema = 1715;
inline constexpr std::uint32_t kStrHistoryNotAFile = 1716;
inline constexpr std::uint32_t kStrHistoryOutOfRange = 1717;
inline constexpr std::uint32_t kStrHistoryLogNotRead = 1719;

// The desktop program's start-up.
inline constexpr std::uint32_t kStrFolderNotRemembered = 1620;

// The factory database as its administrators set it up (roles, versions, limits), and
// --history-send; %1..%9 filled by FillPlaceholders.
inline constexpr std::uint32_t kStrFactoryRecordsWait = 1660;
inline constexpr std::uint32_t kStrFactoryNoAnswer = 1661;
inline constexpr std::uint32_t kStrFactoryTableBusy = 1662;
inline constexpr std::uint32_t kStrFactoryNoTableToList = 1663;
inline constexpr std::uint32_t kStrFactoryOtherShape = 1664;
inline constexpr std::uint32_t kStrFactoryColumnsMissing = 1665;
inline constexpr std::uint32_t kStrFactoryColumnType = 1666;
inline constexpr std::uint32_t kStrFactoryNewerSchema = 1667;
inline constexpr std::uint32_t kStrFactoryMayNotSend = 1668;
inline constexpr std::uint32_t kStrFactoryMayNotRead = 1669;
inline constexpr std::uint32_t kStrFactoryNoSequence = 1670;
inline constexpr std::uint32_t kStrFactoryNotMigrated = 1671;
inline constexpr std::uint32_t kStrHistorySent = 1672;
inline constexpr std::uint32_t kStrHistoryNoneWait = 1673;
inline constexpr std::uint32_t kStrHistoryNoFactory = 1674;
inline constexpr std::uint32_t kStrHistoryWaiting = 1675;
// The PDF report's program (the command-line updater), and a unit's report: the language of
// the texts in use ("ja", "en": the HTML's lang), its warnings, and each outcome by name.
inline constexpr std::uint32_t kStrReportProgramMissing = 1640;
inline constexpr std::uint32_t kStrReportProgramFailed = 1641;
inline constexpr std::uint32_t kStrUnitReportLanguage = 1642;
inline constexpr std::uint32_t kStrUnitReportWarnings = 1643;
inline constexpr std::uint32_t kStrUnitReportNone = 1644;
inline constexpr std::uint32_t kStrOutcomeNotRun = 1650;
inline constexpr std::uint32_t kStrOutcomeSucceeded = 1651;
inline constexpr std::uint32_t kStrOutcomeBadBlockRange = 1652;
inline constexpr std::uint32_t kStrOutcomeNoUnit = 1653;
inline constexpr std::uint32_t kStrOutcomeSeveralUnits = 1654;
inline constexpr std::uint32_t kStrOutcomeOpenFailed = 1655;
inline constexpr std::uint32_t kStrOutcomeNoSerialNumber = 1656;
inline constexpr std::uint32_t kStrOutcomeWrongRegion = 1657;
inline constexpr std::uint32_t kStrOutcomeImageNotLoaded = 1658;
inline constexpr std::uint32_t kStrOutcomeUpdateFailed = 1659;

}  // namespace vlx
