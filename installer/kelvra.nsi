; The Kelvra installer: puts the indexing component under Program Files, registers it through
; its own DllRegisterServer (COM and the desktop-search host's list of components) and writes an
; uninstaller, listed under Add/Remove Programs, that unregisters and removes it. A registration
; that fails is reported with its HRESULT, undone, and leaves nothing installed.
;
; makensis -DKELVRA_DLL=PATH -DKELVRA_VERSION=A.B.C.D -DKELVRA_SETUP=OUTPUT kelvra.nsi
; Exit status of the installer: 0 installed, 1 cancelled, 2 failed (nothing left behind).

Unicode true
!include "LogicLib.nsh"

!define PRODUCT "Kelvra"
!define DLL_NAME "GoogleDesktopComponentKelvra.dll"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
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
; function could not be found), and the HRESULT as hex text in $1.
!macro CallServerEntry FUNCTION
  System::Call 'ole32::CoInitializeEx(p 0, i 2) i .r2'
  System::Call '$INSTDIR\${DLL_NAME}::${FUNCTION}() i .r0 ?u'
  ${If} $2 >= 0
    System::Call 'ole32::CoUninitialize()'
  ${EndIf}
  ${If} $0 == "error"
    StrCpy $1 "the DLL or its ${FUNCTION} could not be loaded"
  ${Else}
    IntFmt $1 "0x%08X" $0
  ${EndIf}
!macroend

Section "Indexing component (required)" SecComponent
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${KELVRA_DLL}"

  !insertmacro CallServerEntry DllRegisterServer
  ${If} $0 != 0
    ; Undo whatever part of the registration was made (COM keys, the host's entry), then the files.
    Push $1
    !insertmacro CallServerEntry DllUnregisterServer
    Pop $1
    Delete "$INSTDIR\${DLL_NAME}"
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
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
; The place of the optional Windows Search filter: its files are installed and registered here,
; and removed in un.SecSearchFilter, once there is a filter to ship (build with
; -DKELVRA_SEARCH_FILTER). Off by default.
!ifdef KELVRA_SEARCH_FILTER
Section /o "Windows Search filter" SecSearchFilter
SectionEnd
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
