; The Windows installer: makensis -DVERSION=x.y.z -DPROGRAM=korvel.exe
; -DCONSOLE_PROGRAM=korvelc.exe -DLICENCE=LICENSE.txt -DTHIRD_PARTY=third-party-licences.txt
; -DICON=korvel.ico -DOUTFILE=setup.exe korvel.nsi (scripts/package-windows, which reads the version
; the build wrote from CMakeLists.txt). korvel.exe is the window program the Start
; menu starts; korvelc.exe is the same program for consoles and scripts. Korvel's
; MIT licence is shown on a page of its own and installed with the third-party
; licences beside the programs. A per-user install into the user's programs
; folder, so no administrator is asked; the user's data (Documents\Korvel) is
; the program's own and is never touched here.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define NAME "Korvel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel"
!define SETTINGS_KEY "Software\Korvel"
; The arguments of the Start-menu shortcut and of the finish page's start: the
; window, with none.
!ifndef SHORTCUT_ARGS
  !define SHORTCUT_ARGS ""
!endif

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; A newer version goes where the older one is.
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
ShowInstDetails show

!define MUI_ABORTWARNING
; The program's icon (the build draws it from the SVG) on the installer and the uninstaller.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvel.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "${SHORTCUT_ARGS}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; The setup program's own version information (Explorer's Details tab).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${NAME} ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Copyright (c) The Korvel authors, MIT licence"

LangString AskClose ${LANG_SIMPCHINESE} "${NAME} 正在运行。$\r$\n按“确定”关闭它并继续，按“取消”退出。"
LangString StillRunning ${LANG_SIMPCHINESE} "${NAME} 未能关闭，请先退出它再试。"

; A running Korvel (window or --headless) holds files of the installation: it
; is closed first, after asking (a silent run takes the answer "OK"). It is
; asked to close, then ended if it is still there after five seconds. A
; process counts when its program is named korvel.exe or korvelc.exe
; (Toolhelp snapshot).
!macro CLOSE_RUNNING PREFIX
; $0 = 1 when a korvel.exe or korvelc.exe runs, else 0.
Function ${PREFIX}KorvelRuns
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 0
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r1'
  ${If} $1 P<> -1
    ; PROCESSENTRY32W on x64: dwSize, three DWORDs (the last is padding), the
    ; heap id, five DWORDs, szExeFile[260], padding: 568 bytes.
    System::Call '*(i 568, i, i, i, p, i, i, i, i, i, &w260, i) p .r2'
    System::Call 'kernel32::Process32FirstW(p r1, p r2) i .r3'
    ${DoWhile} $3 <> 0
      System::Call '*$2(i, i, i, i, p, i, i, i, i, i, &w260 .r3, i)'
      ${If} $3 == "korvel.exe"
      ${OrIf} $3 == "korvelc.exe"
        StrCpy $4 1
        ${Break}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r1, p r2) i .r3'
    ${Loop}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 $4
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Waits up to five seconds for every korvel.exe and korvelc.exe to end; $0 as above.
Function ${PREFIX}WaitForEnd
  Push $1
  StrCpy $1 0
  ${Do}
    Call ${PREFIX}KorvelRuns
    ${If} $0 = 0
    ${OrIf} $1 >= 20
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 1
  ${Loop}
  Pop $1
FunctionEnd

Function ${PREFIX}CloseRunning
  Call ${PREFIX}KorvelRuns
  ${If} $0 = 0
    Return
  ${EndIf}
  MessageBox MB_OKCANCEL|MB_ICONQUESTION "$(AskClose)" /SD IDOK IDOK close
  Quit
  close:
  nsExec::Exec 'taskkill /IM korvel.exe /IM korvelc.exe'
  Pop $1
  Call ${PREFIX}WaitForEnd
  ${If} $0 = 0
    Return
  ${EndIf}
  nsExec::Exec 'taskkill /F /IM korvel.exe /IM korvelc.exe'
  Pop $1
  Call ${PREFIX}WaitForEnd
  ${If} $0 = 0
    Return
  ${EndIf}
  MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
  Quit
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Function .onInit
  SetShellVarContext current
  Call CloseRunning
FunctionEnd

Function un.onInit
  SetShellVarContext current
  Call un.CloseRunning
FunctionEnd

Section "Korvel"
  SetOutPath "$INSTDIR"
  File "/oname=korvel.exe" "${PROGRAM}"
  File "/oname=korvelc.exe" "${CONSOLE_PROGRAM}"
  File "/oname=LICENSE.txt" "${LICENCE}"
  File "/oname=third-party-licences.txt" "${THIRD_PARTY}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\korvel.exe" "${SHORTCUT_ARGS}" \
    "$INSTDIR\korvel.exe" 0

  WriteRegStr HKCU "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there goes; Documents\Korvel (history, settings,
; log) stays for a later install.
Section "Uninstall"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\korvel.exe"
  Delete "$INSTDIR\korvelc.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\third-party-licences.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
