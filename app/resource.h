// Numbers of the resources and controls of the resource script VLX880GW_Ostrevin.rc. Plain
// #defines, so that the resource compiler can read this file as well as C++ code; the
// names carry prefixes (IDD_, IDS_, IDR_, IDC_, IDM_) that nothing else in the program uses.
// resource_ids_check.cpp checks the string numbers against update/string_ids.h.
#ifndef VLX_APP_RESOURCE_H
#define VLX_APP_RESOURCE_H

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

// Controls of the main dialog.
#define IDC_UPDATE_BUTTON               1000
#define IDC_PROGRESS                    1001
#define IDC_VERSION_LINK                1002
#define IDC_STATUS                      1003

#endif  // VLX_APP_RESOURCE_H
