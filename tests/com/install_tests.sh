# The installation tests of run_wine_tests.sh, which sources this file after making the prefix and
# defining win (our architecture's Wine), other_win (the other one's), winpath, fail and vbscript:
# machine-wide registration, the two views of the registry with the other architecture's DLL,
# registration for the current user, and the installer.

clsid='CLSID\{E49611D5-DBE7-4B43-9F6E-E2773FC92579}'
libid='TypeLib\{35915E9D-E5D9-4786-94E6-D071CCA247C9}'
# The DLL as it ships: stripped, its debug information in the file its debug link names, a
# version resource of the project's version, and no import but system DLLs.
release_tests() {
  local dll="$build/src/com/marlowick.dll" objdump imports
  objdump="$([ "$bits" = 64 ] && echo x86_64 || echo i686)-w64-mingw32-objdump"
  "$objdump" -t "$dll" | grep -q '^no symbols' || fail "the release DLL has a symbol table"
  "$objdump" -h "$dll" | grep -q ' \.debug_' && fail "the release DLL has debug sections"
  "$objdump" -h "$dll" | grep -q ' \.gnu_debuglink' || fail "the release DLL has no debug link"
  "$objdump" -h "$dll.debug" | grep -q ' \.debug_info' ||
    fail "marlowick.dll.debug has no debug information"
  imports="$("$objdump" -p "$dll" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort |
    tr '\n' ' ')"
  [ "$imports" = "advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll " ] ||
    fail "the release DLL imports $imports"
  strings -el "$dll" | grep -qx 'Marlowick' || fail "no product name in the version resource"
  strings -el "$dll" | grep -q "^Marlowick: .*($bits-bit COM server)\$" ||
    fail "no description in the version resource"
  vbscript "$source/tests/com/file_version.vbs" "^file version: $version\.0\$" "$(winpath "$dll")"
}

# The keys of ours under a classes root: the class and interface keys are per view of the
# registry, the ProgID and type library keys shared by both.
ours=("$clsid" 'Marlowick.Integration' "$libid" 'Interface\{BEAC766F-CCB5-4BAD-A580-E195C5B84A73}')
machine='HKLM\Software\Classes'
user='HKCU\Software\Classes'

# Each architecture's reg.exe reads its own view of the registry.
present() { win reg query "$1" >/dev/null 2>&1; }
present_other() { other_win reg query "$1" >/dev/null 2>&1; }

expect_registered() {
  local root="$1" what="$2" key
  for key in "${ours[@]}"; do present "$root\\$key" || fail "$what: no key $root\\$key"; done
  win reg query "$root\\$clsid\\InprocServer32" /v ThreadingModel 2>/dev/null | grep -q Apartment ||
    fail "$what: ThreadingModel is not Apartment"
  win reg query "$root\\$libid\\1.0\\0\\$platform" >/dev/null 2>&1 ||
    fail "$what: no $platform type library"
}

# Nothing of ours under a root, in either view.
expect_none() {
  local root="$1" what="$2" key
  for key in "${ours[@]}"; do
    present "$root\\$key" && fail "$what: key $root\\$key left"
    present_other "$root\\$key" && fail "$what: key $root\\$key left in the other view"
  done
}

registration_tests() {
  wine_dll="$(winpath "$build/src/com/marlowick.dll")"
  win regsvr32 /s "$wine_dll" || fail "regsvr32 marlowick.dll"
  expect_registered "$machine" "regsvr32"
  present_other "$machine\\$clsid" && fail "the class landed in the other view of the registry"
  present 'HKCR\TypeLib\{FD94C7B2-2473-4A6D-A73E-7C524DCFA6A6}' &&
    fail "registration wrote the host's library"
  win regsvr32 /s /u "$wine_dll" || fail "regsvr32 /u marlowick.dll"
  win regsvr32 /s /u "$wine_dll" || fail "a second regsvr32 /u"
  expect_none "$machine" "regsvr32 /u"
}

# With the other architecture's DLL registered too, unregistering either leaves every key of the
# other; the last one removes all.
view_tests() {
  [ -n "$other_dll" ] || return 0
  [ -f "$other_dll" ] || { fail "no $other_dll to register beside this DLL"; return; }
  local other_wine_dll
  other_wine_dll="$(winpath "$other_dll")"
  win regsvr32 /s "$wine_dll" && other_win regsvr32 /s "$other_wine_dll" ||
    fail "registering both architectures"
  win reg query "$machine\\$clsid\\InprocServer32" /ve 2>/dev/null | grep -qF "$wine_dll" ||
    fail "registering the other architecture took this one's class"
  other_win reg query "$machine\\$clsid\\InprocServer32" /ve 2>/dev/null |
    grep -qF "$other_wine_dll" || fail "the other architecture's class is not its DLL"
  win regsvr32 /s /u "$wine_dll" || fail "regsvr32 /u beside the other architecture"
  present "$machine\\$clsid" && fail "the class is still registered in this view"
  local key
  for key in "${ours[@]}"; do
    present_other "$machine\\$key" || fail "unregistering took the other architecture's $key"
  done
  win regsvr32 /s "$wine_dll" && other_win regsvr32 /s /u "$other_wine_dll" ||
    fail "unregistering the other architecture"
  expect_registered "$machine" "beside the other architecture's unregistration"
  win regsvr32 /s /u "$wine_dll" || fail "regsvr32 /u, the last architecture"
  expect_none "$machine" "both architectures unregistered"
}

# Per user: every key under the user's classes and none machine-wide, so no administrator right
# is needed; removed exactly. (COM under Wine does not read the user's classes, so no object is
# created from them here; on Windows it reads them first.)
user_tests() {
  win regsvr32 /s /n /i:user "$wine_dll" || fail "regsvr32 /n /i:user"
  expect_registered "$user" "per-user registration"
  expect_none "$machine" "per-user registration"
  win reg query "$user\\$clsid\\InprocServer32" /ve 2>/dev/null | tr -d '\r' |
    grep -qF "$wine_dll" || fail "per-user registration: InprocServer32 is not the DLL's path"
  win regsvr32 /s /n /i:nobody "$wine_dll" && fail "regsvr32 /n /i:nobody succeeded"
  win regsvr32 /s /u /n /i:user "$wine_dll" || fail "regsvr32 /u /n /i:user"
  expect_none "$user" "per-user unregistration"
}

# The uninstall entries of our product: "{PRODUCT}|||Marlowick (BITS-bit)", one a line.
entries() { win uninstaller --list 2>/dev/null | tr -d '\r' | grep -F "|||Marlowick ($bits-bit)"; }

expect_entry() {
  local version="$1" what="$2" list code
  list="$(entries)"
  [ "$(printf '%s\n' "$list" | grep -c .)" -eq 1 ] || fail "$what: not one installed entry: $list"
  code="${list%%|||*}"
  win reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code" \
    /v DisplayVersion 2>/dev/null | grep -q "REG_SZ *$version" ||
    fail "$what: the installed entry is not of version $version"
}

# The other architecture's package installed beside ours and uninstalled again: the keys both
# views share stay for ours.
beside_other_msi() {
  [ -n "$other_dll" ] || return 0
  local other_msi
  other_msi="$(dirname "$other_dll")/marlowick-$version-x64.msi"
  [ -f "$other_msi" ] || { fail "no $other_msi to install beside this package"; return; }
  other_win msiexec /i "$(winpath "$other_msi")" /qn || fail "msiexec /i of the other package"
  other_win msiexec /x "$(winpath "$other_msi")" /qn || fail "msiexec /x of the other package"
  expect_registered "$machine" "the other architecture's package uninstalled"
}

msi_tests() {
  local older="$build/tests/com/marlowick-older.msi" folder="Program Files" file
  [ "$bits" = 32 ] && folder="Program Files (x86)"
  file="$WINEPREFIX/drive_c/$folder/Marlowick/marlowick.dll"
  win msiexec /i "$(winpath "$older")" /qn || fail "msiexec /i of the older package"
  expect_entry 0.0.1 "the older package"
  win msiexec /i "$(winpath "$msi")" /qn || fail "msiexec /i over the older package"
  expect_entry "$version" "the newer package over the older"
  win msiexec /i "$(winpath "$older")" /qn && fail "the older package installed over the newer"
  expect_entry "$version" "the older package refused"
  [ -f "$file" ] || fail "the installer put no $file"
  expect_registered "$machine" "installed"
  present_other "$machine\\$clsid" && fail "the package put the class in the other view"
  win reg query "$machine\\$clsid\\InprocServer32" /ve 2>/dev/null |
    grep -qF 'Marlowick\marlowick.dll' ||
    fail "installed: InprocServer32 is not the installed DLL"
  vbscript "$source/docs/examples/host.vbs" '^done$'
  beside_other_msi
  win msiexec /x "$(winpath "$msi")" /qn || fail "msiexec /x"
  [ -z "$(entries)" ] || fail "msiexec /x left the installed entry"
  [ -e "$file" ] && fail "msiexec /x left $file"
  [ -e "$(dirname "$file")" ] && fail "msiexec /x left the folder $(dirname "$file")"
  expect_none "$machine" "msiexec /x"
}
