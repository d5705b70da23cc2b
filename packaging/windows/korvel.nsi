; The Windows installer: makensis -DVERSION=x.y -DPROGRAM=korvel.exe -DOUTFILE=setup.exe korvel.nsi
; (scripts/package-windows). A per-user install into the user's programs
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
; The named event a running Korvel holds (platform/win32/SingleInstance).
!define RUNNING_EVENT "wx:Tembrel"
; What the Start-menu shortcut starts (the console receiver until the window exists).
!ifndef SHORTCUT_ARGS
  !define SHORTCUT_ARGS "--headless"
!endif

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; A newer version goes where the older one is.
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
ShowInstDetails show

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvel.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "${SHORTCUT_ARGS}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString AskClose ${LANG_SIMPCHINESE} "${NAME} 正在运行。$\r$\n按“确定”关闭它并继续，按“取消”退出。"
LangString StillRunning ${LANG_SIMPCHINESE} "${NAME} 未能关闭，请先退出它再试。"

; A running Korvel holds files of the installation: it is closed first, after
; asking (a silent run takes the answer "OK"). It is asked to close, then
; ended if it is still there after five seconds.
!macro CLOSE_RUNNING PREFIX
Function ${PREFIX}CloseRunning
  System::Call 'kernel32::OpenEventW(i 0x00100000, i 0, w "${RUNNING_EVENT}") p .r0'
  ${If} $0 P= 0
    Return
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r0)'
  MessageBox MB_OKCANCEL|MB_ICONQUESTION "$(AskClose)" /SD IDOK IDOK close
  Quit
  close:
  nsExec::Exec 'taskkill /IM korvel.exe'
  Pop $1
  StrCpy $2 0
  ${Do}
    Sleep 250
    IntOp $2 $2 + 1
    System::Call 'kernel32::OpenEventW(i 0x00100000, i 0, w "${RUNNING_EVENT}") p .r0'
    ${If} $0 P= 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
  ${LoopUntil} $2 >= 20
  nsExec::Exec 'taskkill /F /IM korvel.exe'
  Pop $1
  StrCpy $2 0
  ${Do}
    Sleep 250
    IntOp $2 $2 + 1
    System::Call 'kernel32::OpenEventW(i 0x00100000, i 0, w "${RUNNING_EVENT}") p .r0'
    ${If} $0 P= 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
  ${LoopUntil} $2 >= 20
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
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\korvel.exe" "${SHORTCUT_ARGS}"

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
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
