; The installer of Tidemark for Windows, one per architecture, made from the
; package folder tools/windows.sh lays out:
;   makensis -V2 -NOCD -DARCH=win64 -DVERSION=1.0.0.0 \
;       -DSOURCE=build-windows/tidemark-1.0.0.0-win64 \
;       -DOUTFILE=build-windows/tidemark-1.0.0.0-win64-setup.exe packaging/windows/tidemark.nsi
; ARCH is win64 or win32; VERSION has four numbers (the version record wants
; them). -NOCD keeps relative paths relative to where makensis runs (it would
; otherwise move to this folder). python3 must be on the path:
; package-files.py lists the package folder.
;
; Per machine (Program Files, HKLM) for a user who can elevate, per user
; (%LOCALAPPDATA%\Programs, HKCU) for one who can't; /AllUsers and
; /CurrentUser choose on the command line, /S installs silently, /D=FOLDER
; picks the folder. Only this installer and its uninstaller write anything.

!ifndef ARCH | VERSION | SOURCE | OUTFILE
  !error "define ARCH, VERSION, SOURCE and OUTFILE (see the top of tidemark.nsi)"
!endif
!if "${ARCH}" != "win64"
!if "${ARCH}" != "win32"
  !error "ARCH must be win64 or win32, not ${ARCH}"
!endif
!endif

; The installer's own stub stays 32-bit, so that on 32-bit Windows the 64-bit
; one can say why it won't install rather than fail to start.
Unicode true
SetCompressor /SOLID lzma
Name "Tidemark"
OutFile "${OUTFILE}"
ManifestDPIAware true
BrandingText "Tidemark ${VERSION}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tidemark"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR Tidemark
!define MULTIUSER_INSTALLMODE_FUNCTION PreviousFolder
!if "${ARCH}" == "win64"
  !define MULTIUSER_USE_PROGRAMFILES64
!endif
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define MUI_ICON "${__FILEDIR__}/tidemark.ico"
!define MUI_UNICON "${__FILEDIR__}/tidemark.ico"
!define MUI_ABORTWARNING
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; No copyright line, as in the program's own version record.
!pragma warning disable 9100
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey ProductName "Tidemark"
VIAddVersionKey CompanyName "Tidemark"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
!if "${ARCH}" == "win64"
  VIAddVersionKey FileDescription "Tidemark ${VERSION} Setup (64-bit Windows)"
!else
  VIAddVersionKey FileDescription "Tidemark ${VERSION} Setup (32-bit Windows)"
!endif

; The package's files, listed now so that the uninstaller removes exactly
; what was installed and leaves anything else in the folder alone.
!tempfile PACKAGE_FILES
!system 'python3 "${__FILEDIR__}/package-files.py" "${SOURCE}" "${PACKAGE_FILES}"' = 0
!include "${PACKAGE_FILES}"
!delfile "${PACKAGE_FILES}"

Function .onInit
  !if "${ARCH}" == "win64"
    ${IfNot} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "This Tidemark is made for 64-bit Windows, and this computer \
          runs 32-bit Windows.$\r$\nPlease use the 32-bit installer, tidemark-${VERSION}-win32-setup.exe." \
          /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    ; The 32-bit installer would otherwise write to the 32-bit registry.
    SetRegView 64
  !endif
  ; MultiUser puts its default folder in $INSTDIR, over one given with /D=.
  StrCpy $1 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $1 != ""
    StrCpy $INSTDIR $1
  ${EndIf}
FunctionEnd

; Called by MultiUser once the mode is chosen: an update goes where the
; installation it replaces is.
Function PreviousFolder
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Section
  ; An update first lets the installation it replaces remove its own files,
  ; wherever they are, so that none the new package dropped are left behind.
  ; Run in place (_?=), that uninstaller can't remove itself and its folder.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  !insertmacro TIDEMARK_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Tidemark.lnk" "$INSTDIR\tidemark.exe" "" "$INSTDIR\tidemark.exe" 0

  ; The entry in the system's list of installed programs.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "Tidemark"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "Tidemark"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\tidemark.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Function un.onInit
  !if "${ARCH}" == "win64"
    SetRegView 64
  !endif
  !insertmacro MULTIUSER_UNINIT
  ; An uninstaller belongs to the installation in whose folder it lies: the
  ; one made for the current user alone is the one HKCU names.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 == $INSTDIR
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
FunctionEnd

Section Uninstall
  !insertmacro TIDEMARK_REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The shortcut and the entry are this installation's only while the entry
  ; names this folder.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\Tidemark.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
