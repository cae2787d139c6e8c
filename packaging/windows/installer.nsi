; Installs Velto for the current user. scripts/installer defines VERSION, PROGRAM, LOADER, ICON and OUTPUT.
;
;     /S         without a window
;     /UPDATE    as Velto starts it just before it ends: starts the new version afterwards

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
AllowSkipFiles off

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.harnix.velto.desktop"
!define LOCAL_DATA "$LOCALAPPDATA\com.harnix.velto.desktop"
!define STILL_RUNNING "Velto is running. Choose $\"Quit Velto$\" from its icon in the notification area."

Name "Velto"
BrandingText "Velto ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\Velto"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Velto"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Velto Setup"
VIAddVersionKey "LegalCopyright" ""

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEPAGE_TEXT "This installs Velto ${VERSION} for your user account.$\n$\nTo mount storage, Velto \
    needs rclone and WinFsp, which are installed separately."
!define MUI_FINISHPAGE_RUN "$INSTDIR\velto.exe"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Velto will be removed from this folder. Your profiles are kept."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

Var IsUpdate

; Velto is never ended by force, since it may be saving. A program that runs cannot be opened for writing.
!macro WaitForVeltoToEnd
    StrCpy $1 0
    ${DoWhile} ${FileExists} "$INSTDIR\velto.exe"
        ClearErrors
        FileOpen $0 "$INSTDIR\velto.exe" a
        ${IfNot} ${Errors}
            FileClose $0
            ${Break}
        ${EndIf}

        ${If} ${Silent}
        ${AndIf} $1 < 240 ; A minute.
            IntOp $1 $1 + 1
            Sleep 250
        ${ElseIfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${STILL_RUNNING}" /SD IDCANCEL IDRETRY`
            Abort "Velto is still running."
        ${EndIf}
    ${Loop}
!macroend

; Puts NAME.new in the place of NAME in one step, so that no failure leaves half a program.
!macro PutInPlace NAME
    System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${NAME}.new", w "$INSTDIR\${NAME}", i 1) i .r0'
    ${If} $0 = 0
        Abort "${NAME} cannot be replaced."
    ${EndIf}
!macroend

Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/UPDATE" $1
    ${IfNot} ${Errors}
        StrCpy $IsUpdate 1
    ${EndIf}
FunctionEnd

Section
    !insertmacro WaitForVeltoToEnd

    SetOutPath "$INSTDIR"
    File "/oname=velto.exe.new" "${PROGRAM}"
    File "/oname=WebView2Loader.dll.new" "${LOADER}"
    !insertmacro PutInPlace "WebView2Loader.dll"
    !insertmacro PutInPlace "velto.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; An update does not bring back a shortcut that the user has removed.
    ${If} $IsUpdate != 1
        CreateShortcut "$SMPROGRAMS\Velto.lnk" "$INSTDIR\velto.exe"
    ${EndIf}

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Velto"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velto.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function .onInstSuccess
    ${If} $IsUpdate == 1
        Exec '"$INSTDIR\velto.exe"'
    ${EndIf}
FunctionEnd

Function .onInstFailed
    Delete "$INSTDIR\velto.exe.new"
    Delete "$INSTDIR\WebView2Loader.dll.new"
    ; Velto has quit for this, and would be gone without a word. Started again, it would only try the update again.
    ${If} $IsUpdate == 1
        MessageBox MB_ICONSTOP "Velto could not be updated. Quit every Velto that is running, and start it again."
    ${EndIf}
FunctionEnd

; Removes only what the installer and the program have put here. The profiles are in $APPDATA, and stay.
Section Uninstall
    !insertmacro WaitForVeltoToEnd

    Delete "$INSTDIR\velto.exe"
    Delete "$INSTDIR\WebView2Loader.dll"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Velto.lnk"

    RMDir /r "${LOCAL_DATA}\WebView2"
    RMDir /r "${LOCAL_DATA}\update"
    RMDir "${LOCAL_DATA}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
