; The per-user installer of ratedesk for Windows. No administrator rights:
; the program goes into the user's own programs folder, which the user can
; write to, as the program reads its forms, its icon and port_codes.xlsx from
; its working directory and users keep their port-code table beside it.
;   makensis -DVERSION=0.1 -DVERSION4=0.1.0.0 -DSTAGE=<folder with the files>
;            -DOUTFILE=<setup.exe> ratedesk.nsi
; For a roll-out, the addresses of the sign-in service and the database can
; be given on the command line; they go into ratedesk.ini in the install
; folder, which the program reads first:
;   ratedesk-0.1-setup.exe /S /AUTHURL=https://... /DATABASEURL=https://... /D=C:\Folder

; A 64-bit installer for the 64-bit program (and for wine64 in the tests).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "ratedesk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

; The installer's own Details tab.
VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PRODUCT}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "${STAGE}/Ondrel.ico"
!define MUI_UNICON "${STAGE}/Ondrel.ico"
!define MUI_ABORTWARNING
; The files page stays, with what was installed, until Next.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_RUN "$INSTDIR\ratedesk.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ratedesk"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; $0: 1 while $INSTDIR\$1 is held by a running program (Windows keeps a
; running executable from being written), else 0.
Function FileInUse
  StrCpy $0 0
  IfFileExists "$INSTDIR\$1" 0 free
    ClearErrors
    FileOpen $2 "$INSTDIR\$1" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $2
    ${EndIf}
  free:
FunctionEnd

; A running ratedesk.exe, or its command line ratedesk.com, holds its file:
; the user is asked to close it rather than the copy failing half-way, with
; one of the two replaced (a silent install fails at once, with exit code 2,
; and changes nothing).
Function WaitUntilNotRunning
  ${Do}
    StrCpy $1 "ratedesk.exe"
    Call FileInUse
    ${If} $0 == 0
      StrCpy $1 "ratedesk.com"
      Call FileInUse
    ${EndIf}
    ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "ratedesk is running. Close it, then choose Retry to go on." /SD IDCANCEL IDRETRY again
    SetErrorLevel 2
    Quit
    again:
  ${Loop}
FunctionEnd

; The value of the switch $R9 ("/AUTHURL=") on the command line, up to the
; next space or quote, in $R8; the error flag when it is not there.
; (FileFunc's GetOptions ends a value at its first "/", which addresses hold.)
Function ReadSwitch
  ${GetParameters} $R0
  StrLen $R2 $R9
  StrCpy $R3 0
  ${Do}
    StrCpy $R4 $R0 $R2 $R3
    ${If} $R4 == ""
      SetErrors
      Return
    ${EndIf}
    ${IfThen} $R4 == $R9 ${|} ${ExitDo} ${|}
    IntOp $R3 $R3 + 1
  ${Loop}
  IntOp $R3 $R3 + $R2
  StrCpy $R8 $R0 "" $R3
  StrCpy $R5 0
  ${Do}
    StrCpy $R4 $R8 1 $R5
    ${If} $R4 == ""
    ${OrIf} $R4 == " "
    ${OrIf} $R4 == '"'
      ${ExitDo}
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${Loop}
  StrCpy $R8 $R8 $R5
  ClearErrors
FunctionEnd

Section "ratedesk"
  SetShellVarContext current
  Call WaitUntilNotRunning
  ; The shortcut below starts the program in its folder: the output path
  ; set here.
  SetOutPath "$INSTDIR"
  File "${STAGE}/ratedesk.exe"
  File "${STAGE}/ratedesk.com"
  File "${STAGE}/loginWindow.ui"
  File "${STAGE}/UserInterface.ui"
  File "${STAGE}/Ondrel.ico"
  ; The sample table only where the user has none: an upgrade keeps theirs.
  IfFileExists "$INSTDIR\port_codes.xlsx" +2 0
    File "${STAGE}/port_codes.xlsx"

  ; The roll-out's addresses; without them the settings stay as they are.
  StrCpy $R9 "/AUTHURL="
  Call ReadSwitch
  ${IfNot} ${Errors}
    WriteINIStr "$INSTDIR\ratedesk.ini" "auth" "base_url" "$R8"
  ${EndIf}
  StrCpy $R9 "/DATABASEURL="
  Call ReadSwitch
  ${IfNot} ${Errors}
    WriteINIStr "$INSTDIR\ratedesk.ini" "joblog" "database_url" "$R8"
  ${EndIf}

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ratedesk.exe" "" "$INSTDIR\ratedesk.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ratedesk.exe,0"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, file by file: the user's
; port_codes.xlsx, the outputs they saved there, ratedesk.ini and the job
; journal (in the user's data folder) stay, and so does the folder while it
; holds them.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\ratedesk.exe"
  Delete "$INSTDIR\ratedesk.com"
  Delete "$INSTDIR\loginWindow.ui"
  Delete "$INSTDIR\UserInterface.ui"
  Delete "$INSTDIR\Ondrel.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
