; The Kelvra installer: puts the indexing component under Program Files, registers it through
; its own DllRegisterServer (COM and the desktop-search host's list of components) and writes an
; uninstaller, listed under Add/Remove Programs, that unregisters and removes it.
; The optional component "Windows Search filter" (off unless chosen on the components page or
; with /FILTER on the command line) installs KelvraSearchFilter.dll beside it: the 64-bit
; filter on 64-bit Windows, whose filter host is a 64-bit process, the 32-bit one elsewhere.
; Its pages (welcome, licence, components, folder, progress, finish) and its messages are in
; Japanese or English, as the system's user interface language is Japanese or anything else.
;
; An installation either completes or leaves the system as it found it. Files of an earlier
; installation in the same folder are set aside (renamed *.previous), not overwritten; the new
; files are registered, and only when every registration succeeded are the set-aside files, or an
; earlier installation in another folder, removed and the uninstall entry written. A failed
; registration unregisters what this run registered, puts the earlier files back and registers
; them again; without an earlier installation it leaves nothing.
; Each run is recorded under HKLM\Software\Kelvra\Setup before it changes anything (where it
; installs, the installation it found, the folders it creates, how far it got), and the record
; goes when the run ends. A run that finds the record of one that was killed first finishes it
; (killed while removing the earlier installation) or undoes it (killed earlier); one that finds
; the leftovers of an older installer's killed run (set-aside files, an uninstall entry whose
; folder lost its DLL) repairs them. Then it installs as usual, so it ends with one working
; installation, named by the uninstall entry.
; The uninstaller unregisters through the DLL, or, when the DLL is gone or its unregistration
; fails, through kelvra-server-entry.exe, which runs the same unregistration from its own copies
; of the DLL's registry scripts and type library. It removes the files and folders of the
; installation and of a killed run's record, and the folders above them that an installation
; created, when they are empty.
;
; makensis -INPUTCHARSET UTF8 -DKELVRA_DLL=PATH -DKELVRA_VERSION=A.B.C.D -DKELVRA_SETUP=OUTPUT
;          -DKELVRA_SERVER_ENTRY=PATH -DKELVRA_LICENSE=PATH -DKELVRA_CLSID=GUID
;          [-DKELVRA_SEARCH_FILTER=PATH [-DKELVRA_SEARCH_FILTER64=PATH -DKELVRA_SERVER_ENTRY64=PATH]]
;          kelvra.nsi
; KELVRA_CLSID is the component's class, in braces; KELVRA_LICENSE the licence text shown (the
; build gives LICENSE with each paragraph on one line, which the licence page wraps itself).
; KELVRA_SERVER_ENTRY(64) is kelvra-server-entry.exe, 32-bit (64-bit). Without the 64-bit pair
; the filter option installs the 32-bit filter on every Windows.
; Exit status of the installer: 0 installed, 1 cancelled, 2 failed (the system as it was).
; KelvraSetup.exe /S installs silently, KelvraSetup.exe /S /FILTER with the search filter.

Unicode true
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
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
; The value of the uninstall entry that names the outermost folder the installation created
; (its own folder or one above it), absent when its folder was there before.
!define CREATED_VALUE "CreatedFolder"
; The record of the run in progress: Folder (where it installs), PreviousFolder,
; PreviousFilterBits and PreviousCreatedFolder (the installation it found), CreatedFolder (the
; outermost folder this run creates), SetAside ("yes" once the earlier files in Folder are all
; set aside), FilterBits (once it installs the filter) and Stage:
; "install" until every registration has succeeded, then "commit" while the earlier
; installation is removed and the uninstall entry written.
!define RUN_KEY "Software\${PRODUCT}\Setup"
; The suffix of an earlier installation's files while this one is being registered.
!define SET_ASIDE ".previous"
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
BrandingText "${PRODUCT} ${KELVRA_VERSION}"

VIProductVersion "${KELVRA_VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup: 2ch thread logs for desktop search"
VIAddVersionKey "FileVersion" "${KELVRA_VERSION}"
VIAddVersionKey "ProductVersion" "${KELVRA_VERSION}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

; --- Pages and languages ----------------------------------------------------------------------
!define MUI_ABORTWARNING
; The components' descriptions under the list, which leaves the list room for their names.
!define MUI_COMPONENTSPAGE_SMALLDESC
; The progress page stays, with its details, until Next is clicked.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${KELVRA_LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a system whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString WelcomeText ${LANG_ENGLISH} "This installs Kelvra, which makes 2ch thread logs (dat files in Shift_JIS or EUC-JP) searchable in the desktop-search host, and, if you choose it, in Windows Search.$\r$\n$\r$\nThe desktop-search host should be installed first.$\r$\n$\r$\nClick Next to continue."
LangString WelcomeText ${LANG_JAPANESE} "Kelvra をインストールします。2ちゃんねるのスレッドログ (Shift_JIS または EUC-JP の dat ファイル) をデスクトップ検索で、選べば Windows Search でも検索できるようにします。$\r$\n$\r$\n先にデスクトップ検索のホストをインストールしておいてください。$\r$\n$\r$\n続けるには [次へ] をクリックしてください。"
LangString FinishText ${LANG_ENGLISH} "Kelvra is installed and registered: the desktop-search host indexes the thread logs it finds from now on.$\r$\n$\r$\nTo remove it, use Kelvra in Add/Remove Programs."
LangString FinishText ${LANG_JAPANESE} "Kelvra のインストールと登録が終わりました。これからはデスクトップ検索のホストが見つけたスレッドログを索引に加えます。$\r$\n$\r$\n削除するには、[プログラムの追加と削除] の Kelvra を使ってください。"
LangString ComponentName ${LANG_ENGLISH} "Indexing component (required)"
LangString ComponentName ${LANG_JAPANESE} "索引作成コンポーネント (必須)"
LangString ComponentDescription ${LANG_ENGLISH} "Makes 2ch thread logs searchable in the desktop-search host."
LangString ComponentDescription ${LANG_JAPANESE} "デスクトップ検索のホストで 2ちゃんねるのスレッドログを検索できるようにします。"
LangString FilterName ${LANG_ENGLISH} "Windows Search filter"
LangString FilterName ${LANG_JAPANESE} "Windows Search フィルター"
LangString FilterDescription ${LANG_ENGLISH} "Lets Windows Search read .dat thread logs too. Removing Kelvra gives .dat back its earlier filter."
LangString FilterDescription ${LANG_JAPANESE} "Windows Search でも .dat のスレッドログを読めるようにします。削除すると .dat は以前のフィルターに戻ります。"
; What failed, with the HRESULT text in $1 and what became of the system in $3.
LangString RegistrationFailed ${LANG_ENGLISH} "$R9 could not be registered: DllRegisterServer returned $1.$\r$\n$\r$\n$3"
LangString RegistrationFailed ${LANG_JAPANESE} "$R9 を登録できませんでした。DllRegisterServer の戻り値は $1 です。$\r$\n$\r$\n$3"
LangString EarlierKept ${LANG_ENGLISH} "The earlier installation in $PreviousDir has been kept."
LangString EarlierKept ${LANG_JAPANESE} "$PreviousDir にある以前のインストールはそのまま残してあります。"
LangString EarlierNotRegistered ${LANG_ENGLISH} "The earlier installation's files are back, but registering them again failed as well ($1)."
LangString EarlierNotRegistered ${LANG_JAPANESE} "以前のインストールのファイルは元に戻しましたが、その登録し直しにも失敗しました ($1)。"
LangString EarlierFilterNotRegistered ${LANG_ENGLISH} "The earlier search filter could not be registered again ($1)."
LangString EarlierFilterNotRegistered ${LANG_JAPANESE} "以前の検索フィルターを登録し直せませんでした ($1)。"
LangString NoHost ${LANG_ENGLISH} "The desktop-search host is not installed: its registrar's class is not registered. Nothing has been installed."
LangString NoHost ${LANG_JAPANESE} "デスクトップ検索のホストがインストールされていません (その登録用のクラスが登録されていません)。何もインストールしていません。"
LangString NothingInstalled ${LANG_ENGLISH} "Nothing has been installed."
LangString NothingInstalled ${LANG_JAPANESE} "何もインストールしていません。"
LangString NotSetAside ${LANG_ENGLISH} "the earlier installation's files could not be set aside"
LangString NotSetAside ${LANG_JAPANESE} "以前のインストールのファイルを退避できませんでした"
LangString NotLoaded ${LANG_ENGLISH} "the DLL or its entry point could not be loaded"
LangString NotLoaded ${LANG_JAPANESE} "DLL またはその関数を読み込めませんでした"
LangString NotStarted ${LANG_ENGLISH} "${SERVER_ENTRY} could not be started"
LangString NotStarted ${LANG_JAPANESE} "${SERVER_ENTRY} を起動できませんでした"
LangString InterruptedFinished ${LANG_ENGLISH} "An interrupted installation into $R0 has been finished."
LangString InterruptedFinished ${LANG_JAPANESE} "中断されていた $R0 へのインストールを完了しました。"
LangString InterruptedUndone ${LANG_ENGLISH} "An interrupted installation into $R0 has been undone."
LangString InterruptedUndone ${LANG_JAPANESE} "中断されていた $R0 へのインストールを取り消しました。"
LangString Repaired ${LANG_ENGLISH} "The installation in $R0 left by an interrupted run has been repaired."
LangString Repaired ${LANG_JAPANESE} "中断された実行が残した $R0 のインストールを修復しました。"
LangString ComponentRegistered ${LANG_ENGLISH} "Registered ${DLL_NAME} with COM and with the host"
LangString ComponentRegistered ${LANG_JAPANESE} "${DLL_NAME} を COM とホストに登録しました"
LangString FilterRegistered ${LANG_ENGLISH} "Registered the $FilterBits-bit ${FILTER_DLL_NAME} for Windows Search (.dat)"
LangString FilterRegistered ${LANG_JAPANESE} "$FilterBits ビットの ${FILTER_DLL_NAME} を Windows Search (.dat) に登録しました"
LangString EarlierRemoved ${LANG_ENGLISH} "Removed the earlier installation in $PreviousDir"
LangString EarlierRemoved ${LANG_JAPANESE} "$PreviousDir にある以前のインストールを削除しました"
LangString FilterNotUnregistered ${LANG_ENGLISH} "The Windows Search filter could not be unregistered: it answered $1. Its files are removed all the same."
LangString FilterNotUnregistered ${LANG_JAPANESE} "Windows Search フィルターの登録を解除できませんでした (戻り値 $1)。ファイルはそのまま削除します。"

; --- Variables --------------------------------------------------------------------------------
; The installation found when this one starts: its folder (empty when there is none, or when its
; DLL is gone), the bitness of its search filter (empty when it has none) and the outermost
; folder it created (empty when none).
Var PreviousDir
Var PreviousFilterBits
Var PreviousCreated
; The outermost folder this run creates for $INSTDIR, empty when $INSTDIR is there already.
Var Created
; "yes" once the earlier installation's files in $INSTDIR have been set aside.
Var SetAside
; Which filter this Windows gets: "64" on 64-bit Windows when the installer carries the 64-bit
; filter, "32" otherwise; and "yes" once this run has registered it.
Var FilterBits
Var FilterRegistered
; What a rollback could not put back, for the failure message; empty when it put back all.
Var RestoreNote

; --- Registration -----------------------------------------------------------------------------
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
    StrCpy $1 "$(NotLoaded) (${FUNCTION})"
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
    StrCpy $1 "$(NotStarted)"
  ${Else}
    IntFmt $1 "0x%08X" $0
  ${EndIf}
  Delete "$PLUGINSDIR\${SERVER_ENTRY}"
!macroend

; Unregisters the component: through the DLL in DIR, or, when it is gone or fails, through the
; 32-bit kelvra-server-entry.exe, which runs the same unregistration from its own copies of the
; registry scripts and the type library. The HRESULT of the last attempt in $0, as text in $1.
!macro UnregisterComponent DIR
  !insertmacro CallServerEntry DllUnregisterServer "${DIR}"
  ${If} $0 != 0
    DetailPrint "DllUnregisterServer of ${DIR}\${DLL_NAME}: $1"
    !insertmacro RunServerEntry 32 UnregisterComponent
    DetailPrint "${SERVER_ENTRY} UnregisterComponent: $1"
  ${EndIf}
!macroend

; Registers the component in DIR and, when BITS is not empty and DIR holds the filter, the filter
; with a helper of BITS; without the filter there, a filter registered with BITS is unregistered.
; What failed goes to the details.
!macro RegisterInstallation DIR BITS
  !insertmacro CallServerEntry DllRegisterServer "${DIR}"
  ${If} $0 != 0
    DetailPrint "DllRegisterServer of ${DIR}\${DLL_NAME}: $1"
  ${EndIf}
  ${If} ${BITS} != ""
    ${If} ${FileExists} "${DIR}\${FILTER_DLL_NAME}"
      !insertmacro RunServerEntry ${BITS} 'DllRegisterServer "${DIR}\${FILTER_DLL_NAME}"'
    ${Else}
      !insertmacro RunServerEntry ${BITS} UnregisterSearchFilter
    ${EndIf}
    ${If} $0 != 0
      DetailPrint "The search filter's registration: $1"
    ${EndIf}
  ${EndIf}
!macroend

!macro ChooseFilterBits
  StrCpy $FilterBits 32
  !ifdef KELVRA_SEARCH_FILTER64
  ${If} ${RunningX64}
    StrCpy $FilterBits 64
  ${EndIf}
  !endif
!macroend

; --- Files and folders ------------------------------------------------------------------------
; The files an installation puts in its folder.
!macro ForEachInstalledFile MACRO DIR
  !insertmacro ${MACRO} "${DIR}" "${DLL_NAME}"
  !insertmacro ${MACRO} "${DIR}" "${FILTER_DLL_NAME}"
  !insertmacro ${MACRO} "${DIR}" "${UNINSTALLER}"
!macroend

; Renames DIR\NAME to DIR\NAME.previous when it exists; sets the error flag when it cannot.
!macro SetAsideFile DIR NAME
  ${If} ${FileExists} "${DIR}\${NAME}"
    Delete "${DIR}\${NAME}${SET_ASIDE}"
    Rename "${DIR}\${NAME}" "${DIR}\${NAME}${SET_ASIDE}"
  ${EndIf}
!macroend

; Puts DIR\NAME.previous back as DIR\NAME, replacing what a run put there.
!macro PutBackFile DIR NAME
  ${If} ${FileExists} "${DIR}\${NAME}${SET_ASIDE}"
    Delete "${DIR}\${NAME}"
    Rename "${DIR}\${NAME}${SET_ASIDE}" "${DIR}\${NAME}"
  ${EndIf}
!macroend

; Deletes DIR\NAME.previous (a file still in use goes at the next restart).
!macro DeleteSetAsideFile DIR NAME
  Delete /REBOOTOK "${DIR}\${NAME}${SET_ASIDE}"
!macroend

; Deletes DIR\NAME and DIR\NAME.previous (a file still in use goes at the next restart).
!macro DeleteInstalledFile DIR NAME
  Delete /REBOOTOK "${DIR}\${NAME}"
  Delete /REBOOTOK "${DIR}\${NAME}${SET_ASIDE}"
!macroend

; Sets $R8 to the outermost folder that does not exist on the way from DIR up to its drive
; (the folder a SetOutPath DIR creates first), or to "" when DIR exists.
!macro OutermostMissingFolder DIR
  StrCpy $R8 ""
  StrCpy $R7 "${DIR}"
  ${DoWhile} $R7 != ""
    ${If} ${FileExists} "$R7\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $R8 $R7
    ${GetParent} $R7 $R7
  ${Loop}
!macroend

; Removes the folder DIR and each folder above it up to CREATED (the outermost folder its
; installation created), each only when it is empty; only DIR when CREATED is empty or is not
; DIR or a folder above it.
!macro RemoveFolders DIR CREATED
  SetOutPath "$TEMP"
  StrCpy $R7 "${DIR}"
  StrCpy $R8 "${CREATED}"
  RMDir $R7
  StrLen $R6 $R8
  StrCpy $R5 $R7 $R6
  StrCpy $R4 $R7 1 $R6
  ${If} $R8 != ""
  ${AndIf} $R5 == $R8
  ${AndIf} $R4 == "\"
    ${Do}
      ${GetParent} $R7 $R7
      StrLen $R5 $R7
      ${If} $R5 < $R6
        ${ExitDo}
      ${EndIf}
      RMDir $R7
    ${LoopUntil} $R7 == $R8
  ${EndIf}
!macroend

; Removes an installation's files in DIR, set-aside ones included, and DIR with the folders
; above it up to CREATED when they are empty. Nothing for an empty DIR.
!macro RemoveInstallation DIR CREATED
  ${If} ${DIR} != ""
    !insertmacro ForEachInstalledFile DeleteInstalledFile "${DIR}"
    !insertmacro RemoveFolders "${DIR}" "${CREATED}"
  ${EndIf}
!macroend

; --- The record of a run ----------------------------------------------------------------------
!macro ReadRun VAR NAME
  ReadRegStr ${VAR} HKLM "${RUN_KEY}" "${NAME}"
!macroend

!macro DeleteRun
  DeleteRegKey HKLM "${RUN_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${PRODUCT}"
!macroend

; The earlier installation's folder, filter and created folder, from its uninstall entry.
Function FindPreviousInstallation
  StrCpy $PreviousDir ""
  StrCpy $PreviousFilterBits ""
  StrCpy $PreviousCreated ""
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
  ${AndIf} ${FileExists} "$R0\${DLL_NAME}"
    StrCpy $PreviousDir $R0
    ReadRegStr $PreviousCreated HKLM "${UNINSTALL_KEY}" "${CREATED_VALUE}"
    ${If} ${FileExists} "$R0\${FILTER_DLL_NAME}"
      ReadRegStr $PreviousFilterBits HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Undoes this run for a failed installation: what it registered is unregistered, its files are
; removed and the earlier installation's files put back and registered again, so the system is
; as the installer found it. What could not be registered again is said in $RestoreNote. The
; run's record goes.
Function RollBack
  StrCpy $RestoreNote ""
  ${If} $FilterRegistered == yes
    ; The filter's registration undone: another program's .dat handler is put back.
    !insertmacro RunServerEntry $FilterBits UnregisterSearchFilter
    StrCpy $FilterRegistered no
  ${EndIf}
  ${If} $PreviousDir == ""
    ; Nothing to put back: whatever part of the registration was made goes (COM keys, host entry).
    !insertmacro UnregisterComponent "$INSTDIR"
  ${EndIf}
  ; An earlier installation elsewhere is registered again over this run's registration instead.
  ${If} $PreviousDir != $INSTDIR
    ; Everything in this run's folder is this run's.
    !insertmacro RemoveInstallation "$INSTDIR" "$Created"
  ${Else}
    ; Once all of the earlier files are set aside, the files under their names are this run's;
    ; until then only what was set aside is put back.
    ${If} $SetAside == yes
      Delete "$INSTDIR\${DLL_NAME}"
      Delete "$INSTDIR\${FILTER_DLL_NAME}"
    ${EndIf}
    !insertmacro ForEachInstalledFile PutBackFile "$INSTDIR"
  ${EndIf}
  StrCpy $SetAside no
  ${If} $PreviousDir != ""
    !insertmacro CallServerEntry DllRegisterServer "$PreviousDir"
    ${If} $0 != 0
      DetailPrint "The earlier installation's DllRegisterServer failed again: $1"
      StrCpy $RestoreNote "$(EarlierNotRegistered)"
    ${EndIf}
    ${If} $PreviousFilterBits != ""
      !insertmacro RunServerEntry $PreviousFilterBits 'DllRegisterServer "$PreviousDir\${FILTER_DLL_NAME}"'
      ${If} $0 != 0
        DetailPrint "The earlier search filter's DllRegisterServer failed again: $1"
        StrCpy $RestoreNote "$RestoreNote $(EarlierFilterNotRegistered)"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  !insertmacro DeleteRun
FunctionEnd

; Ends a run whose registrations all succeeded: an earlier filter that this installation does
; not have is unregistered, the earlier installation's files go (set aside in $INSTDIR, or in
; its own folder, which goes with the folders it created), the uninstaller and the uninstall
; entry are written, and the record goes. Each step can be taken again: a run killed here is
; finished by the next one.
Function CompleteRun
  ${If} $PreviousFilterBits != ""
  ${AndIf} $FilterRegistered != yes
    !insertmacro RunServerEntry $PreviousFilterBits UnregisterSearchFilter
    ${If} $0 != 0
      DetailPrint "The earlier search filter could not be unregistered: $1"
    ${EndIf}
  ${EndIf}
  !insertmacro ForEachInstalledFile DeleteSetAsideFile "$INSTDIR"
  ${If} $PreviousDir != ""
  ${AndIf} $PreviousDir != $INSTDIR
    ; An installation in another folder: its files go, its registration is this one's now.
    !insertmacro RemoveInstallation "$PreviousDir" "$PreviousCreated"
    DetailPrint "$(EarlierRemoved)"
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
  ${If} $Created != ""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${CREATED_VALUE}" "$Created"
  ${Else}
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "${CREATED_VALUE}"
  ${EndIf}
  ${If} $FilterRegistered == yes
    ; Kept for the uninstaller, which unregisters the filter with a program of the same bitness.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}" "$FilterBits"
  ${Else}
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
  ${EndIf}
  !insertmacro DeleteRun
FunctionEnd

; A run that was killed, from its record: finished when it got to its commit, undone otherwise,
; each with the same code that the run itself would have gone on with. $INSTDIR and the
; variables of this run are kept.
Function FinishInterruptedRun
  !insertmacro ReadRun $R0 "Folder"
  ${If} $R0 == ""
    Return
  ${EndIf}
  Push $INSTDIR
  StrCpy $INSTDIR $R0
  !insertmacro ReadRun $PreviousDir "PreviousFolder"
  !insertmacro ReadRun $PreviousFilterBits "PreviousFilterBits"
  !insertmacro ReadRun $PreviousCreated "PreviousCreatedFolder"
  !insertmacro ReadRun $Created "CreatedFolder"
  !insertmacro ReadRun $FilterBits "FilterBits"
  StrCpy $FilterRegistered no
  ${If} $FilterBits != ""
    StrCpy $FilterRegistered yes
  ${EndIf}
  !insertmacro ReadRun $SetAside "SetAside"
  !insertmacro ReadRun $R1 "Stage"
  ${If} $R1 == commit
    Call CompleteRun
    DetailPrint "$(InterruptedFinished)"
  ${Else}
    Call RollBack
    DetailPrint "$(InterruptedUndone)"
  ${EndIf}
  Pop $INSTDIR
FunctionEnd

; What an older installer's killed run leaves without a record, in the folder of the uninstall
; entry: set-aside files (put back and registered again), or a folder whose DLL is gone, when
; the component is registered in another folder that holds it (the run was killed while it
; removed this folder: the other folder becomes the installation) or nowhere (the entry's
; leftovers go, and with them the registration and the entry).
Function RepairLeftovers
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == ""
    Return
  ${EndIf}
  ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
  ReadRegStr $R3 HKLM "${UNINSTALL_KEY}" "${CREATED_VALUE}"
  ${If} ${FileExists} "$R0\${DLL_NAME}${SET_ASIDE}"
  ${OrIf} ${FileExists} "$R0\${FILTER_DLL_NAME}${SET_ASIDE}"
  ${OrIf} ${FileExists} "$R0\${UNINSTALLER}${SET_ASIDE}"
    !insertmacro ForEachInstalledFile PutBackFile "$R0"
    !insertmacro RegisterInstallation "$R0" "$R2"
    DetailPrint "$(Repaired)"
    Return
  ${EndIf}
  ${If} ${FileExists} "$R0\${DLL_NAME}"
    Return
  ${EndIf}
  ; The folder the component's class names, when it names our DLL.
  ReadRegStr $R1 HKCR "CLSID\${KELVRA_CLSID}\InprocServer32" ""
  ${GetFileName} $R1 $R4
  ${GetParent} $R1 $R1
  ${If} $R4 != "${DLL_NAME}"
  ${OrIfNot} ${FileExists} "$R1\${DLL_NAME}"
    !insertmacro UnregisterComponent "$R0"
    ${If} $R2 != ""
      !insertmacro RunServerEntry $R2 UnregisterSearchFilter
    ${EndIf}
    !insertmacro RemoveInstallation "$R0" "$R3"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Return
  ${EndIf}
  ; The registered folder becomes the installation, and the entry names it.
  !insertmacro RemoveInstallation "$R0" "$R3"
  Push $INSTDIR
  StrCpy $INSTDIR $R1
  StrCpy $PreviousDir ""
  StrCpy $PreviousFilterBits ""
  StrCpy $Created ""
  StrCpy $FilterBits $R2
  StrCpy $FilterRegistered no
  ${If} $R2 != ""
  ${AndIf} ${FileExists} "$R1\${FILTER_DLL_NAME}"
    StrCpy $FilterRegistered yes
  ${EndIf}
  !insertmacro RegisterInstallation "$R1" "$R2"
  Call CompleteRun
  StrCpy $R0 $R1
  DetailPrint "$(Repaired)"
  Pop $INSTDIR
FunctionEnd

; Ends a failed installation: rolls back, says why ($R9 failed with the HRESULT text in $1 and
; the HRESULT in $0) and exits with status 2.
!macro FailInstallation WHAT
  StrCpy $R9 "${WHAT}"
  Push $1
  Push $0
  Call RollBack
  Pop $0
  Pop $1
  ${If} $PreviousDir != ""
    StrCpy $3 "$(EarlierKept) $RestoreNote"
  ${ElseIf} $0 == ${REGDB_E_CLASSNOTREG}
    StrCpy $3 "$(NoHost)"
  ${Else}
    StrCpy $3 "$(NothingInstalled)"
  ${EndIf}
  DetailPrint "$R9: DllRegisterServer failed: $1"
  MessageBox MB_OK|MB_ICONSTOP "$(RegistrationFailed)" /SD IDOK
  SetErrorLevel 2
  Abort "$(RegistrationFailed)"
!macroend

; --- Installer --------------------------------------------------------------------------------
Section "$(ComponentName)" SecComponent
  SectionIn RO
  Call FinishInterruptedRun
  Call RepairLeftovers
  !insertmacro ChooseFilterBits
  Call FindPreviousInstallation
  StrCpy $SetAside no
  StrCpy $FilterRegistered no
  ; The record first: a run killed from here on is finished or undone by the next one.
  ${If} $PreviousDir == $INSTDIR
    StrCpy $Created $PreviousCreated
  ${Else}
    !insertmacro OutermostMissingFolder "$INSTDIR"
    StrCpy $Created $R8
  ${EndIf}
  WriteRegStr HKLM "${RUN_KEY}" "Folder" "$INSTDIR"
  WriteRegStr HKLM "${RUN_KEY}" "PreviousFolder" "$PreviousDir"
  WriteRegStr HKLM "${RUN_KEY}" "PreviousFilterBits" "$PreviousFilterBits"
  WriteRegStr HKLM "${RUN_KEY}" "PreviousCreatedFolder" "$PreviousCreated"
  WriteRegStr HKLM "${RUN_KEY}" "CreatedFolder" "$Created"
  WriteRegStr HKLM "${RUN_KEY}" "Stage" "install"
  SetOutPath "$INSTDIR"
  ${If} $PreviousDir == $INSTDIR
    ; The earlier files stay until this installation is registered; renaming works even while
    ; a process has the DLL loaded.
    ClearErrors
    !insertmacro ForEachInstalledFile SetAsideFile "$INSTDIR"
    ${If} ${Errors}
      StrCpy $0 "error"
      StrCpy $1 "$(NotSetAside)"
      !insertmacro FailInstallation "${PRODUCT}"
    ${EndIf}
    StrCpy $SetAside yes
    WriteRegStr HKLM "${RUN_KEY}" "SetAside" "yes"
  ${EndIf}
  File "${KELVRA_DLL}"

  !insertmacro CallServerEntry DllRegisterServer "$INSTDIR"
  ${If} $0 != 0
    !insertmacro FailInstallation "${PRODUCT}"
  ${EndIf}
  DetailPrint "$(ComponentRegistered)"
SectionEnd

; --- Windows Search filter --------------------------------------------------------------------
!ifdef KELVRA_SEARCH_FILTER
Section /o "$(FilterName)" SecSearchFilter
  SetOutPath "$INSTDIR"
  WriteRegStr HKLM "${RUN_KEY}" "FilterBits" "$FilterBits"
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
    !insertmacro FailInstallation "$(FilterName)"
  ${EndIf}
  StrCpy $FilterRegistered yes
  DetailPrint "$(FilterRegistered)"
SectionEnd
!endif

; Every registration succeeded: the earlier installation goes and this one is entered under
; Add/Remove Programs.
Section "-Commit"
  WriteRegStr HKLM "${RUN_KEY}" "Stage" "commit"
  Call CompleteRun
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecComponent} "$(ComponentDescription)"
  !ifdef KELVRA_SEARCH_FILTER
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSearchFilter} "$(FilterDescription)"
  !endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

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
; The uninstaller runs as a copy of itself, started by uninstall.exe, which may not have exited
; yet: its file is deleted once it can be, waiting at most 30 s.
!macro DeleteUninstaller DIR
  StrCpy $R3 0
  ${Do}
    Delete "${DIR}\${UNINSTALLER}"
    ${IfNot} ${FileExists} "${DIR}\${UNINSTALLER}"
    ${OrIf} $R3 >= 300
      ${ExitDo}
    ${EndIf}
    Sleep 100
    IntOp $R3 $R3 + 1
  ${Loop}
  ${If} ${FileExists} "${DIR}\${UNINSTALLER}"
    Delete /REBOOTOK "${DIR}\${UNINSTALLER}"
  ${EndIf}
!macroend

!ifdef KELVRA_SEARCH_FILTER
Section "un.$(FilterName)" un.SecSearchFilter
  ; The bitness the installation chose, whichever installer wrote this uninstaller since, or
  ; the one a killed run recorded; an installation that recorded none and has no filter file
  ; has no filter.
  ReadRegStr $FilterBits HKLM "${UNINSTALL_KEY}" "${FILTER_BITS_VALUE}"
  ${If} $FilterBits == ""
    !insertmacro ReadRun $FilterBits "FilterBits"
  ${EndIf}
  ${If} $FilterBits == ""
    ${IfNot} ${FileExists} "$INSTDIR\${FILTER_DLL_NAME}"
      Return
    ${EndIf}
    !insertmacro ChooseFilterBits
  ${EndIf}
  ; The filter's unregistration needs no DLL: it runs whether the filter's file is there or not.
  !insertmacro RunServerEntry $FilterBits UnregisterSearchFilter
  ${If} $0 != 0
    DetailPrint "The search filter could not be unregistered: $1"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(FilterNotUnregistered)" /SD IDOK
    SetErrorLevel 2
  ${EndIf}
SectionEnd
!endif

Section "un.Uninstall"
  !insertmacro UnregisterComponent "$INSTDIR"
  ; This installation's folder and the folders of a killed run's record, each with the folders
  ; above it that its installation created.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "${CREATED_VALUE}"
  ${If} $R0 != $INSTDIR
    StrCpy $R1 ""
  ${EndIf}
  !insertmacro DeleteUninstaller "$INSTDIR"
  !insertmacro RemoveInstallation "$INSTDIR" "$R1"
  !insertmacro ReadRun $R0 "Folder"
  !insertmacro ReadRun $R1 "CreatedFolder"
  !insertmacro RemoveInstallation "$R0" "$R1"
  !insertmacro ReadRun $R0 "PreviousFolder"
  !insertmacro ReadRun $R1 "PreviousCreatedFolder"
  !insertmacro RemoveInstallation "$R0" "$R1"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro DeleteRun
SectionEnd
