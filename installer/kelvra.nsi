; The Kelvra installer: puts the indexing component under Program Files, registers it through
; its own DllRegisterServer (COM and the desktop-search host's list of components) and writes an
; uninstaller, listed under Add/Remove Programs, that unregisters and removes it.
; The optional component "Windows Search filter" (off unless chosen on the components page or
; with /FILTER on the command line) installs KelvraSearchFilter.dll beside it: the 64-bit
; filter on 64-bit Windows, whose filter host is a 64-bit process, the 32-bit one elsewhere.
;
; An installation either completes or leaves the system as it found it. Files of an earlier
; installation in the same folder are set aside (renamed *.previous), not overwritten; the new
; files are registered, and only when every registration succeeded are the set-aside files, or an
; earlier installation in another folder, removed and the uninstall entry written. A failed
; registration unregisters what this run registered, puts the earlier files back and registers
; them again; without an earlier installation it leaves nothing.
; The uninstaller unregisters through the DLL; when the DLL is gone or its unregistration fails,
; it removes the component's keys by name and its host entry through the host's registrar.
;
; makensis -DKELVRA_DLL=PATH -DKELVRA_VERSION=A.B.C.D -DKELVRA_SETUP=OUTPUT
;          -DKELVRA_SERVER_ENTRY=PATH -DKELVRA_CLSID=GUID -DKELVRA_IID=GUID -DKELVRA_LIBID=GUID
;          -DKELVRA_APPID=GUID [-DKELVRA_SEARCH_FILTER=PATH
;          [-DKELVRA_SEARCH_FILTER64=PATH -DKELVRA_SERVER_ENTRY64=PATH]] kelvra.nsi
; KELVRA_SERVER_ENTRY(64) is kelvra-server-entry.exe, 32-bit (64-bit). Without the 64-bit pair
; the filter option installs the 32-bit filter on every Windows. GUIDs in braces.
; Exit status of the installer: 0 installed, 1 cancelled, 2 failed (the system as it was).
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
; The suffix of an earlier installation's files while this one is being registered.
!define SET_ASIDE ".previous"
!define PROG_ID "GoogleDesktopComponentKelvra.IndexKelvra"
; What DllRegisterServer returns when the host's registrar class is not registered: no host.
!define REGDB_E_CLASSNOTREG -2147221164

Name "${PRODUCT}"
OutFile "${KELVRA_SETUP}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
; A reinstallation goes where the earlier one is, unless /D= or the directory page says otherwise.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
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

; The installation found when this one starts: its folder (empty when there is none, or when its
; DLL is gone), and the bitness of its search filter (empty when it has none).
Var PreviousDir
Var PreviousFilterBits
; "yes" once the earlier installation's files in $INSTDIR have been set aside.
Var SetAside
; Which filter this Windows gets: "64" on 64-bit Windows when the installer carries the 64-bit
; filter, "32" otherwise; and "yes" once this run has registered it.
Var FilterBits
Var FilterRegistered
; What a rollback could not put back, for the failure message; empty when it put back all.
Var RestoreNote

; Calls FUNCTION (DllRegisterServer or DllUnregisterServer) of the component DLL in DIR inside a
; COM apartment, unloading the DLL afterwards; its HRESULT in $0 ("error" when the DLL or the
; function could not be found), and the HRESULT as hex text in $1. The function is called by
; its address: a DLL path named in System::Call's own syntax would be cut at the parenthesis of
; "Program Files (x86)", the installation folder on 64-bit Windows.
!macro CallServerEntry FUNCTION DIR
  System::Call 'ole32::CoInitializeEx(p 0, i 2) i .r2'
  StrCpy $0 "error"
  StrCpy $5 "${DIR}\${DLL_NAME}"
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

; Runs kelvra-server-entry.exe of BITS ("32" or "64") with ARGUMENTS, unpacked to the plug-ins
; folder: the 32-bit installer cannot load the 64-bit filter itself, and regsvr32 would not give
; the HRESULT back. The program is not under the system folder and the filter is under Program
; Files, so the 64-bit program sees both where the installer put them. The HRESULT in $0
; ("error" when the program could not be started), as hex text in $1.
!macro RunServerEntry BITS ARGUMENTS
  InitPluginsDir
  !ifdef KELVRA_SERVER_ENTRY64
  ${If} ${BITS} == 64
    File "/oname=$PLUGINSDIR\${SERVER_ENTRY}" "${KELVRA_SERVER_ENTRY64}"
  ${Else}
    File "/oname=$PLUGINSDIR\${SERVER_ENTRY}" "${KELVRA_SERVER_ENTRY}"
  ${EndIf}
  !else
  File "/oname=$PLUGINSDIR\${SERVER_ENTRY}" "${KELVRA_SERVER_ENTRY}"
  !endif
  ClearErrors
  ExecWait '"$PLUGINSDIR\${SERVER_ENTRY}" ${ARGUMENTS}' $0
  ${If} ${Errors}
    StrCpy $0 "error"
    StrCpy $1 "${SERVER_ENTRY} could not be started"
  ${Else}
    IntFmt $1 "0x%08X" $0
  ${EndIf}
  Delete "$PLUGINSDIR\${SERVER_ENTRY}"
!macroend

!macro ChooseFilterBits
  StrCpy $FilterBits 32
  !ifdef KELVRA_SEARCH_FILTER64
  ${If} ${RunningX64}
    StrCpy $FilterBits 64
  ${EndIf}
  !endif
!macroend

; Renames DIR\NAME to DIR\NAME.previous when it exists; sets the error flag when it cannot.
!macro SetAsideFile DIR NAME
  ${If} ${FileExists} "${DIR}\${NAME}"
    Delete "${DIR}\${NAME}${SET_ASIDE}"
    Rename "${DIR}\${NAME}" "${DIR}\${NAME}${SET_ASIDE}"
  ${EndIf}
!macroend

; Puts DIR\NAME.previous back as DIR\NAME, replacing what this run put there.
!macro PutBackFile DIR NAME
  ${If} ${FileExists} "${DIR}\${NAME}${SET_ASIDE}"
    Delete "${DIR}\${NAME}"
    Rename "${DIR}\${NAME}${SET_ASIDE}" "${DIR}\${NAME}"
  ${EndIf}
!macroend

; The earlier installation's folder and filter, from its uninstall entry.
Function FindPreviousInstallation
  StrCpy $PreviousDir ""
  StrCpy $PreviousFilterBits ""
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
  ${AndIf} ${FileExists} "$R0\${DLL_NAME}"
    StrCpy $PreviousDir $R0
    ${If} ${FileExists} "$R0\${FILTER_DLL_NAME}"
      ReadRegStr $PreviousFilterBits HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Undoes this run for a failed installation: what it registered is unregistered, its files are
; removed and the earlier installation's files put back and registered again, so the system is
; as the installer found it. What could not be registered again is said in $RestoreNote.
Function RollBack
  StrCpy $RestoreNote ""
  ${If} $FilterRegistered == yes
    ; The filter's registration undone: another program's .dat handler is put back.
    !insertmacro RunServerEntry $FilterBits UnregisterSearchFilter
    StrCpy $FilterRegistered no
  ${EndIf}
  ${If} $PreviousDir == ""
    ; Nothing to put back: whatever part of the registration was made goes (COM keys, host entry).
    !insertmacro CallServerEntry DllUnregisterServer "$INSTDIR"
  ${EndIf}
  ; An earlier installation elsewhere is registered again over this run's registration instead.
  Delete "$INSTDIR\${DLL_NAME}"
  Delete "$INSTDIR\${FILTER_DLL_NAME}"
  ${If} $SetAside == yes
    !insertmacro PutBackFile "$INSTDIR" "${DLL_NAME}"
    !insertmacro PutBackFile "$INSTDIR" "${FILTER_DLL_NAME}"
    !insertmacro PutBackFile "$INSTDIR" "${UNINSTALLER}"
    StrCpy $SetAside no
  ${EndIf}
  ${If} $PreviousDir == ""
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
    Return
  ${EndIf}
  ${If} $PreviousDir != $INSTDIR
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
  ${EndIf}
  !insertmacro CallServerEntry DllRegisterServer "$PreviousDir"
  ${If} $0 != 0
    DetailPrint "The earlier installation's DllRegisterServer failed again: $1"
    StrCpy $RestoreNote "The earlier installation's files are back, but registering them again failed as well ($1)."
  ${EndIf}
  ${If} $PreviousFilterBits != ""
    !insertmacro RunServerEntry $PreviousFilterBits 'DllRegisterServer "$PreviousDir\${FILTER_DLL_NAME}"'
    ${If} $0 != 0
      DetailPrint "The earlier search filter's DllRegisterServer failed again: $1"
      StrCpy $RestoreNote "$RestoreNote The earlier search filter could not be registered again ($1)."
    ${EndIf}
  ${EndIf}
FunctionEnd

; Ends a failed installation: rolls back, says why (WHAT failed with the HRESULT text in $1 and
; the HRESULT in $0) and exits with status 2.
!macro FailInstallation WHAT
  Push $1
  Push $0
  Call RollBack
  Pop $0
  Pop $1
  ${If} $PreviousDir != ""
    StrCpy $3 "The earlier installation in $PreviousDir has been kept. $RestoreNote"
  ${ElseIf} $0 == ${REGDB_E_CLASSNOTREG}
    StrCpy $3 "The desktop-search host is not installed: its registrar's class is not registered. Nothing has been installed."
  ${Else}
    StrCpy $3 "Nothing has been installed."
  ${EndIf}
  DetailPrint "${WHAT}'s DllRegisterServer failed: $1"
  MessageBox MB_OK|MB_ICONSTOP "${WHAT} could not be registered: DllRegisterServer returned $1.$\r$\n$\r$\n$3" /SD IDOK
  SetErrorLevel 2
  Abort "${WHAT} could not be registered (DllRegisterServer returned $1). $3"
!macroend

Section "Indexing component (required)" SecComponent
  SectionIn RO
  Call FindPreviousInstallation
  StrCpy $SetAside no
  StrCpy $FilterRegistered no
  SetOutPath "$INSTDIR"
  ${If} $PreviousDir == $INSTDIR
    ; The earlier files stay until this installation is registered; renaming works even while
    ; a process has the DLL loaded.
    ClearErrors
    !insertmacro SetAsideFile "$INSTDIR" "${DLL_NAME}"
    !insertmacro SetAsideFile "$INSTDIR" "${FILTER_DLL_NAME}"
    !insertmacro SetAsideFile "$INSTDIR" "${UNINSTALLER}"
    StrCpy $SetAside yes
    ${If} ${Errors}
      StrCpy $0 "error"
      StrCpy $1 "the earlier installation's files could not be set aside"
      !insertmacro FailInstallation "${PRODUCT}"
    ${EndIf}
  ${EndIf}
  File "${KELVRA_DLL}"

  !insertmacro CallServerEntry DllRegisterServer "$INSTDIR"
  ${If} $0 != 0
    !insertmacro FailInstallation "${PRODUCT}"
  ${EndIf}
  DetailPrint "Registered ${DLL_NAME} with COM and with the host"
SectionEnd

; --- Windows Search filter --------------------------------------------------------------------
!ifdef KELVRA_SEARCH_FILTER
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

  !insertmacro RunServerEntry $FilterBits 'DllRegisterServer "$INSTDIR\${FILTER_DLL_NAME}"'
  ; A failed registration undoes itself; the rollback unregisters nothing of it.
  ${If} $0 != 0
    !insertmacro FailInstallation "The Windows Search filter"
  ${EndIf}
  StrCpy $FilterRegistered yes
  DetailPrint "Registered the $FilterBits-bit ${FILTER_DLL_NAME} for Windows Search (.dat)"
SectionEnd
!endif

; Every registration succeeded: the earlier installation goes and this one is entered under
; Add/Remove Programs.
Section "-Commit"
  ${If} $PreviousFilterBits != ""
  ${AndIf} $FilterRegistered != yes
    ; The earlier installation's filter is not part of this one.
    !insertmacro RunServerEntry $PreviousFilterBits UnregisterSearchFilter
    ${If} $0 != 0
      DetailPrint "The earlier search filter could not be unregistered: $1"
    ${EndIf}
  ${EndIf}
  ; A file still in use (a loaded DLL) goes at the next restart.
  ${If} $SetAside == yes
    Delete /REBOOTOK "$INSTDIR\${DLL_NAME}${SET_ASIDE}"
    Delete /REBOOTOK "$INSTDIR\${FILTER_DLL_NAME}${SET_ASIDE}"
    Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}${SET_ASIDE}"
  ${ElseIf} $PreviousDir != ""
    ; An installation in another folder: its files go, its registration is this one's now.
    Delete /REBOOTOK "$PreviousDir\${DLL_NAME}"
    Delete /REBOOTOK "$PreviousDir\${FILTER_DLL_NAME}"
    Delete /REBOOTOK "$PreviousDir\${UNINSTALLER}"
    RMDir /REBOOTOK "$PreviousDir"
    DetailPrint "Removed the earlier installation in $PreviousDir"
  ${EndIf}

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
  ${If} $FilterRegistered == yes
    ; Kept for the uninstaller, which unregisters the filter with a program of the same bitness.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}" "$FilterBits"
  ${Else}
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro ChooseFilterBits
  !ifdef KELVRA_SEARCH_FILTER
  ; /FILTER on the command line selects the filter, for a silent installation above all.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FILTER" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 == ""
    !insertmacro SelectSection ${SecSearchFilter}
  ${EndIf}
  !endif
FunctionEnd

; --- Uninstaller ------------------------------------------------------------------------------
; Deletes HKCR\KEY when it has no subkeys left (its values do not keep it), as the registry
; scripts' unregistration does.
!macro DeleteKeyIfEmpty KEY
  DeleteRegKey /ifnosubkeys HKCR "${KEY}"
!macroend

; The component's registration removed by name, for when its DLL cannot do it: the COM keys that
; its registry scripts and its type library write, and its entry in the host's list through the
; host's registrar. Subkeys that others added keep a key, as in the DLL's own unregistration.
Function un.RemoveComponentRegistration
  !define CLASS_KEY "CLSID\${KELVRA_CLSID}"
  DeleteRegKey HKCR "${CLASS_KEY}\ProgID"
  DeleteRegKey HKCR "${CLASS_KEY}\VersionIndependentProgID"
  DeleteRegKey HKCR "${CLASS_KEY}\Programmable"
  DeleteRegKey HKCR "${CLASS_KEY}\InprocServer32"
  DeleteRegKey HKCR "${CLASS_KEY}\TypeLib"
  !insertmacro DeleteKeyIfEmpty "${CLASS_KEY}"
  !undef CLASS_KEY
  DeleteRegKey HKCR "${PROG_ID}.1\CLSID"
  !insertmacro DeleteKeyIfEmpty "${PROG_ID}.1"
  DeleteRegKey HKCR "${PROG_ID}\CLSID"
  DeleteRegKey HKCR "${PROG_ID}\CurVer"
  !insertmacro DeleteKeyIfEmpty "${PROG_ID}"
  !insertmacro DeleteKeyIfEmpty "AppID\${KELVRA_APPID}"
  !insertmacro DeleteKeyIfEmpty "AppID\GoogleDesktopComponentKelvra.DLL"
  ; What RegisterTypeLib writes: the library's version 1.0 and its dual interface.
  DeleteRegKey HKCR "TypeLib\${KELVRA_LIBID}\1.0"
  !insertmacro DeleteKeyIfEmpty "TypeLib\${KELVRA_LIBID}"
  DeleteRegKey HKCR "Interface\${KELVRA_IID}"
  ; The host's answer is only reported: without a host there is no entry to remove.
  !insertmacro RunServerEntry 32 "UnregisterFromHost ${KELVRA_CLSID}"
  DetailPrint "Removed the component's keys by name; the host's registrar answered $1"
FunctionEnd

!ifdef KELVRA_SEARCH_FILTER
Section "un.Windows Search filter" un.SecSearchFilter
  ; The bitness the installation chose, whichever installer wrote this uninstaller since; an
  ; installation that recorded none and has no filter file has no filter.
  ClearErrors
  ReadRegStr $FilterBits HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
  ${If} ${Errors}
    ${IfNot} ${FileExists} "$INSTDIR\${FILTER_DLL_NAME}"
      Return
    ${EndIf}
    !insertmacro ChooseFilterBits
  ${EndIf}
  ; The filter's unregistration needs no DLL: it runs whether the filter's file is there or not.
  !insertmacro RunServerEntry $FilterBits UnregisterSearchFilter
  ${If} $0 != 0
    DetailPrint "The search filter could not be unregistered: $1"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The Windows Search filter could not be unregistered: it answered $1. Its files are removed all the same." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
  Delete "$INSTDIR\${FILTER_DLL_NAME}"
SectionEnd
!endif

Section "un.Uninstall"
  !insertmacro CallServerEntry DllUnregisterServer "$INSTDIR"
  ${If} $0 != 0
    DetailPrint "DllUnregisterServer: $1"
    Call un.RemoveComponentRegistration
  ${EndIf}
  Delete "$INSTDIR\${DLL_NAME}"
  Delete "$INSTDIR\${UNINSTALLER}"
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
