// Window-system constants for the resource scripts, which the resource compiler reads with
// no headers of their target platform at hand. Read only by the resource compiler (C++ code
// has the same style bits in resources/dialog_template.h, where they live in a namespace).
#ifndef VLX_RESOURCES_RC_DEFS_H
#define VLX_RESOURCES_RC_DEFS_H

#ifndef RC_INVOKED
#error "rc_defs.h is for the resource compiler only"
#endif

#define IDOK                1
#define IDCANCEL            2
#define IDC_STATIC          (-1)

#define WS_POPUP            0x80000000L
#define WS_CHILD            0x40000000L
#define WS_VISIBLE          0x10000000L
#define WS_DISABLED         0x08000000L
#define WS_CAPTION          0x00C00000L
#define WS_BORDER           0x00800000L
#define WS_SYSMENU          0x00080000L
#define WS_GROUP            0x00020000L
#define WS_TABSTOP          0x00010000L
#define WS_EX_APPWINDOW     0x00040000L

#define DS_SETFONT          0x40L
#define DS_MODALFRAME       0x80L
#define DS_FIXEDSYS         0x0008L
#define DS_SHELLFONT        (DS_SETFONT | DS_FIXEDSYS)

#define BS_PUSHBUTTON       0x00000000L
#define BS_DEFPUSHBUTTON    0x00000001L
#define SS_LEFT             0x00000000L
#define SS_ICON             0x00000003L
#define SS_NOPREFIX         0x00000080L
#define LWS_RIGHT           0x0020

// Ordinal of the predefined static control class.
#define CTL_STATIC          0x82

#define LANG_NEUTRAL        0x00
#define LANG_ENGLISH        0x09
#define LANG_JAPANESE       0x11
#define SUBLANG_NEUTRAL     0x00
#define SUBLANG_DEFAULT     0x01

#define VS_VERSION_INFO     1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS_NT_WINDOWS32    0x00040004L
#define VFT_APP             0x00000001L
#define VFT_DLL             0x00000002L
#define VFT2_UNKNOWN        0x00000000L

#define RT_MANIFEST         24
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1

#endif  // VLX_RESOURCES_RC_DEFS_H
