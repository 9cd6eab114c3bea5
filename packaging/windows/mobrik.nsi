; The Windows installer: Mobrik for the current user, no administrator rights.
; Built by packaging/CMakeLists.txt, which passes the project's version and the
; files: makensis -DMOBRIK_VERSION=1.0 -DMOBRIK_VERSION_QUAD=1.0.0.0
;   -DMOBRIK_EXE=mobrik.exe -DMOBRIK_ICON=app.ico -DMOBRIK_OUTFILE=setup.exe mobrik.nsi
;
; Silent use:  setup.exe /S [/NOAUTOSTART] [/D=folder]   (no start-at-login entry
;              with /NOAUTOSTART; /D must come last)
;              uninstall.exe /S [/REMOVESETTINGS]         (the settings stay unless
;              /REMOVESETTINGS is given)
;              uninstall.exe /S [/REMOVESETTINGS] _?=folder  (waits until done; its exit
;              code is 2 when Mobrik could not be ended and nothing was removed)
;              A folder outside the user's profile is refused (exit code 3): the Run
;              value starts mobrik.exe at every login, and a folder elsewhere inherits
;              its drive's rights, under which other users may replace the program.

!ifndef MOBRIK_VERSION | MOBRIK_VERSION_QUAD | MOBRIK_EXE | MOBRIK_ICON | MOBRIK_OUTFILE
  !error "packaging/CMakeLists.txt passes MOBRIK_VERSION, MOBRIK_VERSION_QUAD, MOBRIK_EXE, MOBRIK_ICON and MOBRIK_OUTFILE"
!endif

Unicode true
; mobrik.exe is a 64-bit program.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Mobrik"
!define PROGRAM "mobrik.exe"
; The program keeps its settings under the maker's key, in a subkey named after
; the program file.
!define SETTINGS_KEY "Software\Halvenox\mobrik"
!define MAKER_KEY "Software\Halvenox"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mobrik"
!define SHORTCUT "$SMPROGRAMS\Mobrik.lnk"

Name "${PRODUCT}"
OutFile "${MOBRIK_OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Mobrik"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${MOBRIK_VERSION}"

VIProductVersion "${MOBRIK_VERSION_QUAD}"
VIFileVersion "${MOBRIK_VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${MOBRIK_VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${MOBRIK_VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "Halvenox"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${MOBRIK_VERSION} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 Halvenox"

!define MUI_ICON "${MOBRIK_ICON}"
!define MUI_UNICON "${MOBRIK_ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "Start Mobrik now"

!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "Mobrik is installed for you alone, in a folder within your user folder ($PROFILE): in a folder elsewhere, other users of this computer could replace the program that starts when you log in."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A running Mobrik holds its program file: it must end before the file is replaced
; or removed. "mobrik.exe /exit" asks it to end as its Exit does (its settings
; saved) and waits until it has. The installer runs the program it brings, which
; knows the option whatever version runs; the uninstaller the installed one. Only
; when Mobrik still runs (its form does not pass Exit's validation, or a version
; without the option runs) is the user asked; silent runs give up (exit code 2).
!macro EndRunningProgram un
Function ${un}EndRunningProgram
  ${If} ${FileExists} "$INSTDIR\${PROGRAM}"
    !if "${un}" == ""
      InitPluginsDir
      File "/oname=$PLUGINSDIR\${PROGRAM}" "${MOBRIK_EXE}"
      ExecWait '"$PLUGINSDIR\${PROGRAM}" /exit' $0
      Delete "$PLUGINSDIR\${PROGRAM}"
    !else
      ExecWait '"$INSTDIR\${PROGRAM}" /exit' $0
    !endif
  ${EndIf}
  ${DoWhile} ${FileExists} "$INSTDIR\${PROGRAM}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${PROGRAM}" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION|MB_TOPMOST \
      "Mobrik is still running. End it (tray icon menu, Exit), then choose Retry." \
      /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro EndRunningProgram ""
!insertmacro EndRunningProgram "un."

Section "Mobrik" SecProgram
  SectionIn RO
  Call EndRunningProgram
  SetOutPath "$INSTDIR"
  File "/oname=${PROGRAM}" "${MOBRIK_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0 \
    SW_SHOWNORMAL "" "Watch a POP3 mailbox and show new mail in the tray"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${MOBRIK_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Halvenox"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; A plain /S hands over to a copy of itself in the temporary folder and ends at
  ; once with 0, whatever the copy does; run in place (_?=), the uninstaller is the
  ; process a deployment tool waits for, and its exit code is its own.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; An installation over an earlier one starts at login only if chosen again.
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
SectionEnd

; At login the program goes straight to the tray when its settings allow a check.
Section "Start Mobrik when I log in" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\${PROGRAM}" /tray'
SectionEnd

; $0 = 1 when $INSTDIR lies within the user's profile, whose rights are the user's own:
; it begins with the profile's path (compared without regard to case, as Windows
; compares paths) and holds nothing that could lead back out ("..", "/").
; GetFullPathName cannot help: it knows only folders that exist.
Function InstDirIsTheUsers
  StrCpy $0 0
  GetFullPathName $2 "$PROFILE"
  StrCmp $2 "" done
  StrLen $3 "$2\"
  StrCpy $4 "$INSTDIR\" $3
  StrCmp $4 "$2\" 0 done
  StrLen $5 "$INSTDIR"
  StrCpy $6 0
  loop:
    IntCmp $6 $5 inside 0 inside
    StrCpy $7 "$INSTDIR" 1 $6
    StrCmp $7 "/" done
    StrCpy $7 "$INSTDIR" 2 $6
    StrCmp $7 ".." done
    IntOp $6 $6 + 1
    Goto loop
  inside:
  StrCpy $0 1
  done:
FunctionEnd

Function .onVerifyInstDir
  Call InstDirIsTheUsers
  ${If} $0 != 1
    Abort ; Next stays greyed: the page says where the folder may be
  ${EndIf}
FunctionEnd

Function .onInit
  Call InstDirIsTheUsers
  ${If} $0 != 1
    ${If} ${Silent}
      SetErrorLevel 3
      Abort
    ${EndIf}
    ; Interactive: the directory page starts at the usual folder.
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Mobrik"
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOAUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

Section "un.Mobrik" UnSecProgram
  SectionIn RO
  Call un.EndRunningProgram
  Delete "$INSTDIR\${PROGRAM}"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my settings" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  ; Other programs of the maker may keep theirs beside it.
  DeleteRegKey /ifempty HKCU "${MAKER_KEY}"
SectionEnd

; The folder goes last: once it is gone, the uninstaller has done everything. Run
; in place (_?=), the uninstaller's own file cannot go while it runs: a copy of it
; in the temporary folder (/CLEANUP, see un.onInit) removes it once it has ended.
Section "-un.Folder"
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    GetTempFileName $0
    Delete $0
    CopyFiles /SILENT "$EXEPATH" "$0.exe"
    Exec '"$0.exe" /S /CLEANUP _?=$INSTDIR'
  ${EndIf}
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CLEANUP" $1
  ${IfNot} ${Errors}
    ${For} $1 1 150
      Delete "$INSTDIR\uninstall.exe"
      ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
        ${Break}
      ${EndIf}
      Sleep 100
    ${Next}
    RMDir "$INSTDIR"
    Quit
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecSettings}
  ${EndIf}
FunctionEnd
