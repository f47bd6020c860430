// Numbers of the resources and controls of the resource script VLX880GW_Ostrevin.rc. Plain
// #defines, so that the resource compiler can read this file as well as C++ code; the
// names carry prefixes (IDD_, IDS_, IDR_, IDC_, IDM_) that nothing else in the program uses.
// resource_ids_check.cpp checks the string numbers against update/string_ids.h.
#ifndef VLX_RESOURCES_RESOURCE_H
#define VLX_RESOURCES_RESOURCE_H

// Dialog templates.
#define IDD_ABOUTBOX                    100
#define IDD_VLX880GW_OSTREVIN_DIALOG    102

// Icon of the program, its dialogs and the About box.
#define IDR_MAINFRAME                   128

// System-menu command that opens the About box.
#define IDM_ABOUTBOX                    0x0010

// Strings.
#define IDS_ABOUTBOX                    101
#define IDS_CAPTION                     500
#define IDS_IDLE_PROMPT                 501
#define IDS_NO_UNIT                     1000
#define IDS_SEVERAL_UNITS               1001
#define IDS_BAD_CONTROL_FILE            1002
#define IDS_FAILURE_FORMAT              1003
#define IDS_SUCCESS                     1004
#define IDS_IMAGE_NOT_LOADED            1005
#define IDS_OPEN_ERROR                  1006
#define IDS_UPDATING                    1007
#define IDS_WRONG_REGION                1010
#define IDS_NO_SERIAL_NUMBER            1011
#define IDS_CHOOSE_FOLDER               1020
#define IDS_NO_FOLDER_CHOSEN            1030
#define IDS_SESSION_WAIT                1031
// Remedies and explanations of the command-line updater.
#define IDS_REMEDY_PERMISSION           1100
#define IDS_REMEDY_BUSY                 1101
#define IDS_REMEDY_NO_DEVICE            1102
#define IDS_REMEDY_OTHER                1103
#define IDS_CODE_REOPEN                 1200
#define IDS_CODE_RANGE_REFUSED          1201
#define IDS_CODE_FLUSH                  1202
#define IDS_CODE_WRITE                  1203
#define IDS_CODE_NO_ANSWER              1204
#define IDS_CODE_START_BYTE             1205
#define IDS_CODE_COMMAND_BYTE           1206
#define IDS_CODE_STATUS_09              1207
#define IDS_CODE_STATUS_0F              1208
#define IDS_CODE_STATUS_NAK             1209
#define IDS_CODE_STATUS_OTHER           1210
#define IDS_CODE_SUM                    1211
#define IDS_CODE_ANSWER_TOO_LARGE       1212
#define IDS_CODE_INNER_HEADER_SHORT     1213
#define IDS_CODE_INNER_LENGTH_OVERRUN   1214
#define IDS_CODE_UNKNOWN                1215
#define IDS_ADVICE_LINK                 1250
#define IDS_ADVICE_REFUSED              1251
#define IDS_ADVICE_GARBLED              1252
#define IDS_ADVICE_FILES                1253
// What the Windows command-line updater tells the system while it holds off a logoff or
// shutdown (1300-1309: the console side of the Windows programs).
#define IDS_SESSION_END_HOLD            1300
// The firmware image is held by another program for longer than the reader waits.
#define IDS_IMAGE_IN_USE                1310
// Why a program file or an output file cannot be used (the command-line updater).
#define IDS_FILE_CANNOT_OPEN            1320
#define IDS_FILE_READ_FAILED            1321
#define IDS_FILE_PATH_TOO_LONG          1322
#define IDS_FILE_TOO_LARGE              1323
#define IDS_IMAGE_TOO_SHORT             1324
#define IDS_NO_UPDATE_FOLDER            1325
#define IDS_BLOCK_RANGE_OUTSIDE         1326
#define IDS_IMAGE_NOT_USABLE            1327
#define IDS_NO_SUCH_REGION              1328
#define IDS_LIBRARY_TOO_LARGE           1329
#define IDS_REPORT_LOST                 1330
#define IDS_TRACE_LOST                  1331
#define IDS_TRACE_CANNOT_OPEN           1332
#define IDS_FILE_IN_USE                 1333
// The browser updater's own texts (1450-1459).
#define IDS_KEEP_TAB_IN_FRONT           1450

// The production station's window (1550-1649).
#define IDS_STATION_CAPTION             1550
#define IDS_STATION_FOLDER              1551
#define IDS_STATION_COL_DEVICE          1552
#define IDS_STATION_COL_USB_SERIAL      1553
#define IDS_STATION_COL_SERIAL          1554
#define IDS_STATION_COL_REGION          1555
#define IDS_STATION_COL_STEP            1556
#define IDS_STATION_COL_PROGRESS        1557
#define IDS_STATION_COL_TIME_LEFT       1558
#define IDS_STATION_COL_RESULT          1559
#define IDS_STATION_START_ALL           1560
#define IDS_STATION_RERUN_FAILED        1561
#define IDS_STATION_AUTOMATIC           1562
#define IDS_STATION_RERUN_SELECTED      1563
#define IDS_STATION_REPORT              1564
#define IDS_STATION_WAITING             1570
#define IDS_STATION_IDENTIFYING         1571
#define IDS_STATION_UPDATING            1572
#define IDS_STATION_SUCCEEDED           1573
#define IDS_STATION_FAILED              1574
#define IDS_STATION_SKIPPED             1575
#define IDS_STATION_ALREADY_DONE        1576
#define IDS_STATION_UNPLUGGED           1577
#define IDS_STATION_CODE                1578
#define IDS_STATION_NO_MONITOR          1580
#define IDS_STATION_HISTORY_PROBLEM     1581

// Controls of the main dialog.
#define IDC_UPDATE_BUTTON               1000
#define IDC_PROGRESS                    1001
#define IDC_VERSION_LINK                1002
#define IDC_STATUS                      1003

#endif  // VLX_RESOURCES_RESOURCE_H
