; The per-user installer of ratedesk for Windows. No administrator rights:
; the program goes into the user's own programs folder, which the user can
; write to, as the program reads its forms, its icon and port_codes.xlsx from
; its working directory and users keep their port-code table beside it.
;   makensis -DVERSION=0.1 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> ratedesk.nsi

; A 64-bit installer for the 64-bit program (and for wine64 in the tests).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "ratedesk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${STAGE}/Ondrel.ico"
UninstallIcon "${STAGE}/Ondrel.ico"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "ratedesk"
  SetShellVarContext current
  ; The shortcut below starts the program in its folder: the output path
  ; set here.
  SetOutPath "$INSTDIR"
  File "${STAGE}/ratedesk.exe"
  File "${STAGE}/loginWindow.ui"
  File "${STAGE}/UserInterface.ui"
  File "${STAGE}/Ondrel.ico"
  ; The sample table only where the user has none: an upgrade keeps theirs.
  IfFileExists "$INSTDIR\port_codes.xlsx" +2 0
    File "${STAGE}/port_codes.xlsx"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ratedesk.exe" "" "$INSTDIR\Ondrel.ico" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Ondrel.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, file by file: the user's
; port_codes.xlsx, the outputs they saved there and the job journal (in the
; user's data folder) stay, and so does the folder while it holds them.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\ratedesk.exe"
  Delete "$INSTDIR\loginWindow.ui"
  Delete "$INSTDIR\UserInterface.ui"
  Delete "$INSTDIR\Ondrel.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
