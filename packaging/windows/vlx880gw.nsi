; The Windows installer of the VLX880GW updater: both programs, the English resource library,
; the README and the licence under Program Files, a Start menu entry for the desktop program,
; and an uninstaller that takes away everything it put there, and no folder it did not make.
; Built by scripts/package-windows.sh with Debian's makensis from an installed tree:
;   makensis -DVERSION=1.0.0 -DSTAGE=<installed tree> -DOUTFILE=<installer.exe> vlx880gw.nsi
; A 64-bit installer for 64-bit programs (it also runs under a 64-bit-only Wine).
;
; Neither the installer nor the uninstaller replaces or removes a program that is running (an
; update run cut short would leave the RF module unusable): each says so and stops. The
; installer does not put an older version over a newer one without asking; a silent install
; (/S) refuses it unless /FORCE is given. Exit status: 0 done, 1 cancelled, 2 refused (a
; program running, an older version, or another failure).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh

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

LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Japanese.nlf"
LangString RunningProgram ${LANG_ENGLISH} "$R1 is running. Close it (an update run must end first), then run this again."
LangString RunningProgram ${LANG_JAPANESE} "$R1 が実行中です。終了してから(アップデート中なら終わるのを待ってから)やり直して下さい。"
LangString OlderVersion ${LANG_ENGLISH} "Version $R0 of ${PRODUCT} is installed, newer than ${VERSION}. Replace it with the older version ${VERSION}?"
LangString OlderVersion ${LANG_JAPANESE} "${PRODUCT} のバージョン $R0 がインストールされています。これより古いバージョン ${VERSION} に置き換えますか?"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Stops with a message when the program $INSTDIR\bin\$R1 is running: Windows holds a running
; program's file against writing, which is what replacing or removing it would need.
!macro RefuseWhileRunning PROGRAM
  StrCpy $R1 "${PROGRAM}"
  ${If} ${FileExists} "$INSTDIR\bin\$R1"
    ClearErrors
    FileOpen $R2 "$INSTDIR\bin\$R1" a
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONSTOP "$(RunningProgram)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    FileClose $R2
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  ; An older version over a newer one: asked, or refused when silent unless /FORCE.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R0 != ""
    ${VersionCompare} "${VERSION}" "$R0" $R2
    ${If} $R2 == 2
      ${GetParameters} $R3
      ClearErrors
      ${GetOptions} $R3 "/FORCE" $R4
      ${If} ${Errors}
        ${If} ${Silent}
          SetErrorLevel 2
          Quit
        ${EndIf}
        MessageBox MB_YESNO|MB_ICONQUESTION "$(OlderVersion)" IDYES replace
        SetErrorLevel 1
        Quit
        replace:
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Programs"
  SetShellVarContext all
  SetRegView 64
  !insertmacro RefuseWhileRunning "VLX880GW_Ostrevin.exe"
  !insertmacro RefuseWhileRunning "vlx880gw-update.exe"
  ; The folders it makes, so that the uninstaller removes those and no others. An earlier
  ; install of the same place made them when it says so.
  ReadRegDWORD $R5 HKLM "${UNINSTALL_KEY}" "MadeInstallFolder"
  ReadRegDWORD $R6 HKLM "${UNINSTALL_KEY}" "MadeParentFolder"
  ReadRegStr $R7 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R7 != $INSTDIR
    StrCpy $R5 0
    StrCpy $R6 0
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R5 1
    ${GetParent} "$INSTDIR" $R8
    ${IfNot} ${FileExists} "$R8\*.*"
      StrCpy $R6 1
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR\bin"
  File "${STAGE}\bin\VLX880GW_Ostrevin.exe"
  File "${STAGE}\bin\vlx880gw-update.exe"
  ; The programs look for the English library relative to their own folder.
  SetOutPath "$INSTDIR\share\vlx880gw\en"
  File "${STAGE}\share\vlx880gw\en\VLX880GW_Ostrevin.dll"
  SetOutPath "$INSTDIR"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\SQLITE-NOTICE.txt"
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
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeInstallFolder" $R5
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeParentFolder" $R6
  ; Shown by the system's list of programs, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  IntFmt $R0 "0x%08X" $R0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  !insertmacro RefuseWhileRunning "VLX880GW_Ostrevin.exe"
  !insertmacro RefuseWhileRunning "vlx880gw-update.exe"
  ReadRegDWORD $R5 HKLM "${UNINSTALL_KEY}" "MadeInstallFolder"
  ReadRegDWORD $R6 HKLM "${UNINSTALL_KEY}" "MadeParentFolder"
  Delete "$SMPROGRAMS\${PRODUCT}\VLX880GW_Ostrevin.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\bin\VLX880GW_Ostrevin.exe"
  Delete "$INSTDIR\bin\vlx880gw-update.exe"
  Delete "$INSTDIR\share\vlx880gw\en\VLX880GW_Ostrevin.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\SQLITE-NOTICE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only folders left empty go: a file the operator put there stays.
  RMDir "$INSTDIR\share\vlx880gw\en"
  RMDir "$INSTDIR\share\vlx880gw"
  RMDir "$INSTDIR\share"
  RMDir "$INSTDIR\bin"
  ; The install folder and the one above it only when the installer made them.
  ${If} $R5 == 1
    RMDir "$INSTDIR"
    ${If} $R6 == 1
      ${GetParent} "$INSTDIR" $R8
      RMDir "$R8"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
