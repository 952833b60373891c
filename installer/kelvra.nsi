; The Kelvra installer: puts the indexing component under Program Files, registers it through
; its own DllRegisterServer (COM and the desktop-search host's list of components) and writes an
; uninstaller, listed under Add/Remove Programs, that unregisters and removes it. A registration
; that fails is reported with its HRESULT, undone, and leaves nothing installed.
; The optional component "Windows Search filter" (off unless chosen on the components page or
; with /FILTER on the command line) installs KelvraSearchFilter.dll beside it: the 64-bit
; filter on 64-bit Windows, whose filter host is a 64-bit process, the 32-bit one elsewhere.
;
; makensis -DKELVRA_DLL=PATH -DKELVRA_VERSION=A.B.C.D -DKELVRA_SETUP=OUTPUT
;          [-DKELVRA_SEARCH_FILTER=PATH -DKELVRA_SERVER_ENTRY=PATH
;           [-DKELVRA_SEARCH_FILTER64=PATH -DKELVRA_SERVER_ENTRY64=PATH]] kelvra.nsi
; KELVRA_SERVER_ENTRY(64) is kelvra-server-entry.exe of the same bitness as the filter. Without
; the 64-bit pair the option installs the 32-bit filter on every Windows.
; Exit status of the installer: 0 installed, 1 cancelled, 2 failed (nothing left behind).
; KelvraSetup.exe /S installs silently, KelvraSetup.exe /S /FILTER with the search filter.

Unicode true
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "x64.nsh"

!define PRODUCT "Kelvra"
!define DLL_NAME "GoogleDesktopComponentKelvra.dll"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define FILTER_DLL_NAME "KelvraSearchFilter.dll"
!define SERVER_ENTRY "kelvra-server-entry.exe"
; The value of the uninstall entry that says which filter was installed, "32" or "64".
!define FILTER_BITS_VALUE "SearchFilterBits"
; What DllRegisterServer returns when the host's registrar class is not registered: no host.
!define REGDB_E_CLASSNOTREG -2147221164

Name "${PRODUCT}"
OutFile "${KELVRA_SETUP}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${KELVRA_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup: 2ch thread logs for desktop search"
VIAddVersionKey "FileVersion" "${KELVRA_VERSION}"
VIAddVersionKey "ProductVersion" "${KELVRA_VERSION}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Calls FUNCTION (DllRegisterServer or DllUnregisterServer) of the installed DLL inside a COM
; apartment, unloading the DLL afterwards; its HRESULT in $0 ("error" when the DLL or the
; function could not be found), and the HRESULT as hex text in $1. The function is called by
; its address: a DLL path named in System::Call's own syntax would be cut at the parenthesis of
; "Program Files (x86)", the installation folder on 64-bit Windows.
!macro CallServerEntry FUNCTION
  System::Call 'ole32::CoInitializeEx(p 0, i 2) i .r2'
  StrCpy $0 "error"
  StrCpy $5 "$INSTDIR\${DLL_NAME}"
  ; LOAD_WITH_ALTERED_SEARCH_PATH (8): the DLL's own folder is searched for what it imports.
  System::Call 'kernel32::LoadLibraryExW(w r5, p 0, i 8) p .r3'
  ${If} $3 P<> 0
    System::Call 'kernel32::GetProcAddress(p r3, m "${FUNCTION}") p .r4'
    ${If} $4 P<> 0
      System::Call '::$4() i .r0'
    ${EndIf}
    System::Call 'kernel32::FreeLibrary(p r3)'
  ${EndIf}
  ${If} $2 >= 0
    System::Call 'ole32::CoUninitialize()'
  ${EndIf}
  ${If} $0 == "error"
    StrCpy $1 "the DLL or its ${FUNCTION} could not be loaded"
  ${Else}
    IntFmt $1 "0x%08X" $0
  ${EndIf}
!macroend

; Removes what the component's section installs: its registration, its files and the uninstall
; entry. For a failed installation, so that nothing is left half-installed.
Function UndoComponentInstall
  !insertmacro CallServerEntry DllUnregisterServer
  Delete "$INSTDIR\${DLL_NAME}"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
FunctionEnd

Section "Indexing component (required)" SecComponent
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${KELVRA_DLL}"

  !insertmacro CallServerEntry DllRegisterServer
  ${If} $0 != 0
    ; Undo whatever part of the registration was made (COM keys, the host's entry), then the files.
    Push $1
    Push $0
    Call UndoComponentInstall
    Pop $0
    Pop $1
    ${If} $0 == ${REGDB_E_CLASSNOTREG}
      StrCpy $3 "The desktop-search host is not installed: its registrar's class is not registered."
    ${Else}
      StrCpy $3 "Nothing has been installed."
    ${EndIf}
    DetailPrint "DllRegisterServer failed: $1"
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} could not be registered: DllRegisterServer returned $1.$\r$\n$\r$\n$3" /SD IDOK
    SetErrorLevel 2
    Abort "${PRODUCT} could not be registered (DllRegisterServer returned $1); nothing has been installed."
  ${EndIf}
  DetailPrint "Registered ${DLL_NAME} with COM and with the host"

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (2ch thread logs for desktop search)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${KELVRA_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${DLL_NAME},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; --- Windows Search filter --------------------------------------------------------------------
!ifdef KELVRA_SEARCH_FILTER
; Which filter this Windows gets: "64" on 64-bit Windows when the installer carries the 64-bit
; filter, "32" otherwise.
Var FilterBits

!macro ChooseFilterBits
  StrCpy $FilterBits 32
  !ifdef KELVRA_SEARCH_FILTER64
  ${If} ${RunningX64}
    StrCpy $FilterBits 64
  ${EndIf}
  !endif
!macroend

; Calls FUNCTION (DllRegisterServer or DllUnregisterServer) of the installed filter through
; kelvra-server-entry.exe of the filter's bitness, unpacked to the plug-ins folder: the 32-bit
; installer cannot load the 64-bit DLL itself, and regsvr32 would not give the HRESULT back.
; The program is not under the system folder and the filter is under Program Files, so the
; 64-bit program sees both where the installer put them. The HRESULT in $0 ("error" when the
; program could not be started), as hex text in $1.
!macro CallFilterEntry FUNCTION
  InitPluginsDir
  !ifdef KELVRA_SEARCH_FILTER64
  ${If} $FilterBits == 64
    File "/oname=$PLUGINSDIR\${SERVER_ENTRY}" "${KELVRA_SERVER_ENTRY64}"
  ${Else}
    File "/oname=$PLUGINSDIR\${SERVER_ENTRY}" "${KELVRA_SERVER_ENTRY}"
  ${EndIf}
  !else
  File "/oname=$PLUGINSDIR\${SERVER_ENTRY}" "${KELVRA_SERVER_ENTRY}"
  !endif
  ClearErrors
  ExecWait '"$PLUGINSDIR\${SERVER_ENTRY}" ${FUNCTION} "$INSTDIR\${FILTER_DLL_NAME}"' $0
  ${If} ${Errors}
    StrCpy $0 "error"
    StrCpy $1 "${SERVER_ENTRY} could not be started"
  ${Else}
    IntFmt $1 "0x%08X" $0
  ${EndIf}
  Delete "$PLUGINSDIR\${SERVER_ENTRY}"
!macroend

Section /o "Windows Search filter" SecSearchFilter
  SetOutPath "$INSTDIR"
  !ifdef KELVRA_SEARCH_FILTER64
  ${If} $FilterBits == 64
    File "/oname=$INSTDIR\${FILTER_DLL_NAME}" "${KELVRA_SEARCH_FILTER64}"
  ${Else}
    File "/oname=$INSTDIR\${FILTER_DLL_NAME}" "${KELVRA_SEARCH_FILTER}"
  ${EndIf}
  !else
  File "/oname=$INSTDIR\${FILTER_DLL_NAME}" "${KELVRA_SEARCH_FILTER}"
  !endif

  !insertmacro CallFilterEntry DllRegisterServer
  ${If} $0 != 0
    ; The filter's registration undone (another program's .dat handler put back), then the
    ; component's installation: a failed installation leaves nothing.
    Push $1
    !insertmacro CallFilterEntry DllUnregisterServer
    Delete "$INSTDIR\${FILTER_DLL_NAME}"
    Call UndoComponentInstall
    Pop $1
    DetailPrint "The search filter's DllRegisterServer failed: $1"
    MessageBox MB_OK|MB_ICONSTOP "The Windows Search filter could not be registered: DllRegisterServer returned $1.$\r$\n$\r$\nNothing has been installed." /SD IDOK
    SetErrorLevel 2
    Abort "The Windows Search filter could not be registered (DllRegisterServer returned $1); nothing has been installed."
  ${EndIf}
  ; Kept for the uninstaller, which unregisters the filter with a program of the same bitness.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}" "$FilterBits"
  DetailPrint "Registered the $FilterBits-bit ${FILTER_DLL_NAME} for Windows Search (.dat)"
SectionEnd

Section "un.Windows Search filter" un.SecSearchFilter
  ${If} ${FileExists} "$INSTDIR\${FILTER_DLL_NAME}"
    ; The bitness the installation chose, whichever installer wrote this uninstaller since.
    ClearErrors
    ReadRegStr $FilterBits HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
    ${If} ${Errors}
      !insertmacro ChooseFilterBits
    ${EndIf}
    !insertmacro CallFilterEntry DllUnregisterServer
    ${If} $0 != 0
      DetailPrint "The search filter's DllUnregisterServer failed: $1"
      MessageBox MB_OK|MB_ICONEXCLAMATION "The Windows Search filter could not be unregistered: DllUnregisterServer returned $1. Its files are removed all the same." /SD IDOK
      SetErrorLevel 2
    ${EndIf}
    Delete "$INSTDIR\${FILTER_DLL_NAME}"
  ${EndIf}
SectionEnd

; /FILTER on the command line selects the filter, for a silent installation above all.
Function .onInit
  !insertmacro ChooseFilterBits
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FILTER" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 == ""
    !insertmacro SelectSection ${SecSearchFilter}
  ${EndIf}
FunctionEnd
!endif

Section "un.Uninstall"
  !insertmacro CallServerEntry DllUnregisterServer
  ${If} $0 != 0
    DetailPrint "DllUnregisterServer failed: $1"
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} could not be unregistered: DllUnregisterServer returned $1. Its files are removed all the same." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
  Delete "$INSTDIR\${DLL_NAME}"
  Delete "$INSTDIR\${UNINSTALLER}"
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
