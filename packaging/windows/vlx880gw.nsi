; The Windows installer of the VLX880GW updater: both programs, the English resource library,
; the README and the licence under Program Files, a Start menu entry for the desktop program,
; and an uninstaller that takes away everything it put there. Built by
; scripts/package-windows.sh with Debian's makensis from an installed tree:
;   makensis -DVERSION=1.0.0 -DSTAGE=<installed tree> -DOUTFILE=<installer.exe> vlx880gw.nsi
; A 64-bit installer for 64-bit programs (it also runs under a 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be defined"
!endif

!define PRODUCT "VLX880GW Updater"
!define MAKER "Kessmor Corporation"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VLX880GW Updater"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kessmor\VLX880GW"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Programs"
  SetShellVarContext all
  SetRegView 64
  SetOutPath "$INSTDIR\bin"
  File "${STAGE}\bin\VLX880GW_Ostrevin.exe"
  File "${STAGE}\bin\vlx880gw-update.exe"
  ; The programs look for the English library relative to their own folder.
  SetOutPath "$INSTDIR\share\vlx880gw\en"
  File "${STAGE}\share\vlx880gw\en\VLX880GW_Ostrevin.dll"
  SetOutPath "$INSTDIR"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\VLX880GW_Ostrevin.lnk" "$INSTDIR\bin\VLX880GW_Ostrevin.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\VLX880GW_Ostrevin.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  Delete "$SMPROGRAMS\${PRODUCT}\VLX880GW_Ostrevin.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\bin\VLX880GW_Ostrevin.exe"
  Delete "$INSTDIR\bin\vlx880gw-update.exe"
  Delete "$INSTDIR\share\vlx880gw\en\VLX880GW_Ostrevin.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only folders left empty go: a file the operator put there stays.
  RMDir "$INSTDIR\share\vlx880gw\en"
  RMDir "$INSTDIR\share\vlx880gw"
  RMDir "$INSTDIR\share"
  RMDir "$INSTDIR\bin"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
