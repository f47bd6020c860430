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
// Run findings, port faults, stop notices, --list lines, the desktop program's command-line
// errors and its lines on the session's end (1400-1449); placeholders %1..%9 are filled by FillPlaceholders.
#define IDS_WARNING                     1400
#define IDS_FINDING_REFUSED             1401
#define IDS_FINDING_REFUSED_BLOCK       1402
#define IDS_FINDING_SENDING_ENDED       1403
#define IDS_FINDING_VERIFY_ENDED        1404
#define IDS_FINDING_EMPTY_RANGE         1405
#define IDS_MAY_RUN_OLD_FIRMWARE        1406
#define IDS_STOP_NOTICE                 1407
#define IDS_PORT_FAULT                  1408
#define IDS_PORT_OP_SEARCH              1409
#define IDS_PORT_OP_OPEN                1410
#define IDS_PORT_OP_FLUSH               1411
#define IDS_PORT_OP_WRITE               1412
#define IDS_PORT_OP_READ                1413
#define IDS_PORT_UNKNOWN_HANDLE         1414
#define IDS_PORT_NO_SUCH_PORT           1415
#define IDS_PORT_NOT_FOUND              1416
#define IDS_PORT_NO_PERMISSION          1417
#define IDS_PORT_BUSY                   1418
#define IDS_PORT_BAD_SPEED              1419
#define IDS_PORT_NOT_SERIAL             1420
#define IDS_PORT_SETUP_FAILED           1421
#define IDS_PORT_GONE                   1422
#define IDS_PORT_STALLED                1423
#define IDS_PORT_BAD_IDENTIFIER         1424
#define IDS_PORT_SCAN_FAILED            1425
#define IDS_PORT_TOO_LARGE              1426
#define IDS_PORT_OTHER                  1427
#define IDS_LIST_NO_UNIT                1428
#define IDS_LIST_OPENABLE               1429
#define IDS_LIST_RESERVED               1430
#define IDS_LIST_NOT_OPENABLE           1431
#define IDS_LIST_REGION_FITS            1432
#define IDS_LIST_REGION_DOES_NOT_FIT    1433
#define IDS_LIST_NOT_OPENED_FOR_SERIAL  1434
#define IDS_LIST_NO_SERIAL              1435
#define IDS_ARG_UNKNOWN_OPTION          1436
#define IDS_ARG_MISSING_VALUE           1437
#define IDS_ARG_ONE_VALUE               1438
#define IDS_ARG_UNEXPECTED              1439
#define IDS_ARG_DIR_AND_FILE            1440
#define IDS_ARG_EMPTY_FILE              1441
#define IDS_ARG_TRY_HELP                1442
#define IDS_LIBRARY_CANNOT_BE_USED      1443
#define IDS_BATCH_SUCCEEDED             1444
#define IDS_BATCH_SKIPPED               1445
#define IDS_BATCH_FAILED                1446
#define IDS_BATCH_SUMMARY               1447
#define IDS_SESSION_END_DURING_RUN      1448
#define IDS_SESSION_WORK_FINISHED       1449
// The browser updater's own texts (1450-1459).
#define IDS_KEEP_TAB_IN_FRONT           1450
#define IDS_PAGE_CHOOSE_FILES           1451
#define IDS_PAGE_CHOOSE_FOLDER_BUTTON   1452
// The command-line updater's usage errors (1460-1469); placeholders %1..%9 are filled by
// FillPlaceholders.
#define IDS_ARG_NOT_TOGETHER            1460
#define IDS_ARG_NEEDS                   1461
#define IDS_ARG_BAD_SERIAL              1462
#define IDS_ARG_REPORT_NEEDS_FILE       1463
#define IDS_ARG_EMPTY_FOLDER            1464
#define IDS_ARG_EMPTY_DEVICE            1465
#define IDS_ARG_TRACE_ONE_UNIT          1466
#define IDS_ARG_BAD_VALUE               1467
// The update history and the per-unit report (1500-1549).
#define IDS_HISTORY_NOT_WRITTEN         1500
#define IDS_HISTORY_DAMAGED             1501
#define IDS_HISTORY_NOT_READ            1502
#define IDS_HISTORY_NEWER               1503
#define IDS_HISTORY_NOT_KEPT            1504
#define IDS_HISTORY_NO_RECORD           1505
#define IDS_HISTORY_REPORT_NOT_WRITTEN  1506
#define IDS_HISTORY_BAD_DATE            1507
#define IDS_ARG_HISTORY_DB_AND_NONE     1508
#define IDS_UNIT_REPORT_HEADING         1520
#define IDS_UNIT_REPORT_UNIT            1521
#define IDS_UNIT_REPORT_FIRMWARE        1522
#define IDS_UNIT_REPORT_RESULT          1523
#define IDS_UNIT_REPORT_RUN             1524
#define IDS_UNIT_REPORT_SERIAL          1525
#define IDS_UNIT_REPORT_REGION          1526
#define IDS_UNIT_REPORT_DEVICE          1527
#define IDS_UNIT_REPORT_USB_SERIAL      1528
#define IDS_UNIT_REPORT_TITLE           1529
#define IDS_UNIT_REPORT_VERSION         1530
#define IDS_UNIT_REPORT_IMAGE_SHA256    1531
#define IDS_UNIT_REPORT_BLOCK_RANGE     1532
#define IDS_UNIT_REPORT_STEPS           1533
#define IDS_UNIT_REPORT_BLOCKS          1534
#define IDS_UNIT_REPORT_OUTCOME         1535
#define IDS_UNIT_REPORT_CODE            1536
#define IDS_UNIT_REPORT_MEANING         1537
#define IDS_UNIT_REPORT_ADVICE          1538
#define IDS_UNIT_REPORT_TIME            1539
#define IDS_UNIT_REPORT_DURATION        1540
#define IDS_UNIT_REPORT_HOST            1541
#define IDS_UNIT_REPORT_USER            1542
#define IDS_UNIT_REPORT_PROGRAM         1543
#define IDS_UNIT_REPORT_STATION         1544
#define IDS_UNIT_REPORT_YES             1545
#define IDS_UNIT_REPORT_NO              1546
#define IDS_UNIT_REPORT_NOT_KNOWN       1547
#define IDS_UNIT_REPORT_RECORD          1548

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
#define IDS_STATION_COUNTS              1582
#define IDS_STATION_FACTORY_WAITING     1583

// The factory database's problems and the desktop program's --station where there is no
// station (1590-1609); placeholders %1..%9 are filled by FillPlaceholders.
#define IDS_FACTORY_NOT_REACHED         1590
#define IDS_FACTORY_OUT_OF_MEMORY       1591
#define IDS_FACTORY_NO_PASSWORD         1592
#define IDS_FACTORY_PASSWORD_REFUSED    1593
#define IDS_FACTORY_NO_TABLE            1594
#define IDS_FACTORY_NO_UID              1595
#define IDS_FACTORY_NOT_SENT            1596
#define IDS_FACTORY_NOT_READ            1597
#define IDS_FACTORY_MARKS_NOT_KEPT      1598
#define IDS_FACTORY_NO_THREAD           1599
#define IDS_FACTORY_URL_NOT_POSTGRES    1600
#define IDS_FACTORY_URL_UNREADABLE      1601
#define IDS_FACTORY_URL_PASSWORD        1602
#define IDS_FACTORY_SETTINGS_LINE       1603
#define IDS_FACTORY_SETTINGS_TOO_LARGE  1604
#define IDS_FACTORY_SETTINGS_NOT_READ   1605
#define IDS_FACTORY_NO_REASON           1606
#define IDS_STATION_NOT_ON_WINDOWS      1607

// What the Windows programs' history cannot do.
#define IDS_FACTORY_NOT_IN_WINDOWS      1610
#define IDS_REPORT_NO_PDF_IN_WINDOWS    1611

// The --history listing: its table's headings and words, and what a listing refuses (1700-1719).
#define IDS_HISTORY_COL_ID              1700
#define IDS_HISTORY_COL_TIME            1701
#define IDS_HISTORY_COL_SERIAL          1702
#define IDS_HISTORY_COL_REGION          1703
#define IDS_HISTORY_COL_DEVICE          1704
#define IDS_HISTORY_COL_VERSION         1705
#define IDS_HISTORY_COL_OUTCOME         1706
#define IDS_HISTORY_COL_CODE            1707
#define IDS_HISTORY_COL_VERIFIED        1708
#define IDS_HISTORY_COL_SECONDS         1709
#define IDS_HISTORY_COL_HOST            1710
#define IDS_HISTORY_ONE_WARNING         1711
#define IDS_HISTORY_WARNINGS            1712
#define IDS_HISTORY_STATION_HOST        1713
#define IDS_HISTORY_NOT_A_HISTORY       1714
#define IDS_HISTORY_NEWER_SCHEMA        1715
#define IDS_HISTORY_NOT_A_FILE          1716
#define IDS_HISTORY_OUT_OF_RANGE        1717
#define IDS_HISTORY_LOG_NOT_READ        1719

// The desktop program's start-up.
#define IDS_FOLDER_NOT_REMEMBERED       1620

// The factory database as its administrators set it up, and --history-send.
#define IDS_FACTORY_RECORDS_WAIT        1660
#define IDS_FACTORY_NO_ANSWER           1661
#define IDS_FACTORY_TABLE_BUSY          1662
#define IDS_FACTORY_NO_TABLE_TO_LIST    1663
#define IDS_FACTORY_OTHER_SHAPE         1664
#define IDS_FACTORY_COLUMNS_MISSING     1665
#define IDS_FACTORY_COLUMN_TYPE         1666
#define IDS_FACTORY_NEWER_SCHEMA        1667
#define IDS_FACTORY_MAY_NOT_SEND        1668
#define IDS_FACTORY_MAY_NOT_READ        1669
#define IDS_FACTORY_NO_SEQUENCE         1670
#define IDS_FACTORY_NOT_MIGRATED        1671
#define IDS_HISTORY_SENT                1672
#define IDS_HISTORY_NONE_WAIT           1673
#define IDS_HISTORY_NO_FACTORY          1674
#define IDS_HISTORY_WAITING             1675
// The PDF report's program, and a unit's report: language, warnings, outcomes.
#define IDS_REPORT_PROGRAM_MISSING      1640
#define IDS_REPORT_PROGRAM_FAILED       1641
#define IDS_UNIT_REPORT_LANGUAGE        1642
#define IDS_UNIT_REPORT_WARNINGS        1643
#define IDS_UNIT_REPORT_NONE            1644
#define IDS_OUTCOME_NOT_RUN             1650
#define IDS_OUTCOME_SUCCEEDED           1651
#define IDS_OUTCOME_BAD_BLOCK_RANGE     1652
#define IDS_OUTCOME_NO_UNIT             1653
#define IDS_OUTCOME_SEVERAL_UNITS       1654
#define IDS_OUTCOME_OPEN_FAILED         1655
#define IDS_OUTCOME_NO_SERIAL_NUMBER    1656
#define IDS_OUTCOME_WRONG_REGION        1657
#define IDS_OUTCOME_IMAGE_NOT_LOADED    1658
#define IDS_OUTCOME_UPDATE_FAILED       1659

// Controls of the main dialog.
#define IDC_UPDATE_BUTTON               1000
#define IDC_PROGRESS                    1001
#define IDC_VERSION_LINK                1002
#define IDC_STATUS                      1003

#endif  // VLX_RESOURCES_RESOURCE_H
