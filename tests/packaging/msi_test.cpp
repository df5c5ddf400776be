// The Windows installers as a user meets them: msiexec installs a package for
// every user of the machine, the program starts from where it went, the Start
// menu has its shortcut and the installed programs its entry; msiexec /x then
// leaves nothing behind. Either package replaces the other.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One installer as the tests see it. The machine value goes beyond the check of the exe's header:
// ExpectInstalled also uses it to tell one package from the other, so two entries must not share
// it.
struct Package {
  const char* name;
  const char* msi;  // as the build knows it
  const KNOWNFOLDERID& programFiles;
  WORD machine;
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const Package& package, std::ostream* out) { *out << package.name; }

// The order matters: k64Bit and k32Bit below are bound by index.
const Package kPackages[] = {
    {"64bit", QUIRANDEL_MSI_64, FOLDERID_ProgramFilesX64, IMAGE_FILE_MACHINE_AMD64},
    {"32bit", QUIRANDEL_MSI_32, FOLDERID_ProgramFilesX86, IMAGE_FILE_MACHINE_I386},
};
const Package& k64Bit = kPackages[0];
const Package& k32Bit = kPackages[1];

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// On 64-bit Windows this part of the registry is split, and an entry written in one view is not
// seen in the other, so the lookups below go through both.
const REGSAM kRegistryViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

// A Unix path from the build, under Wine: its drive Z: is the Unix root.
fs::path WindowsPath(const std::string& path) {
  // Widens byte by byte, which suits ASCII paths, and expects an absolute one: /out/a.msi becomes
  // Z:\out\a.msi.
  std::wstring wide = L"Z:" + std::wstring(path.begin(), path.end());
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

fs::path KnownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  // The shell allocates the string and the caller frees it. CoTaskMemFree accepts null, so a
  // failed call needs no branch and an empty path is returned.
  CoTaskMemFree(path);
  return folder;
}

fs::path InstallFolder(const Package& package) { return KnownFolder(package.programFiles) / L"Quirandel"; }

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
// On success the caller owns both handles in process and must close them.
bool Start(std::wstring commandLine, const wchar_t* directory, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup,
                        &process);
}

// Runs a command line to its end; returns its exit code.
DWORD Run(const std::wstring& commandLine) {
  PROCESS_INFORMATION process{};
  if (!Start(commandLine, nullptr, process)) return GetLastError();
  // A process that has not ended after 120 seconds leaves this value in place, so a hang reaches
  // the callers as a nonzero code and fails their comparison with 0.
  DWORD code = WAIT_TIMEOUT;
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The target may be a package's path or, for /x, a product code. The quotes keep a path with
// spaces in one piece, and /qn shows no dialog that would wait for an answer.
DWORD Msiexec(const wchar_t* action, const std::wstring& target) {
  return Run(L"msiexec.exe " + std::wstring(action) + L" \"" + target + L"\" /qn");
}

DWORD Install(const Package& package) { return Msiexec(L"/i", WindowsPath(package.msi)); }

std::wstring ReadString(HKEY key, const wchar_t* name) {
  wchar_t value[512] = {};
  // Leaves out the last character of the zeroed buffer, so the text stays terminated.
  DWORD size = sizeof value - sizeof(wchar_t);
  // A missing value, one of another type and one too long for the buffer all come back as an empty
  // string, so an entry without a DisplayName simply fails to match.
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
  return value;
}

// The installed programs' entries named Quirandel, in both registry views.
struct UninstallEntry {
  // The name of the entry's registry key, which Windows Installer sets to the product code;
  // msiexec /x accepts it in place of a package.
  std::wstring productCode;
  std::wstring version;
  std::wstring publisher;
};

std::vector<UninstallEntry> QuirandelEntries() {
  std::vector<UninstallEntry> entries;
  for (REGSAM view : kRegistryViews) {
    HKEY uninstall;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &uninstall) != ERROR_SUCCESS)
      continue;
    wchar_t name[256];
    // The length is both input and output: the call replaces 256 with the length of the name
    // found. Without the reset a longer name later on would not fit and would end the loop early.
    // The reset and the next index also follow a continue.
    for (DWORD i = 0, length = 256; RegEnumKeyExW(uninstall, i, name, &length, nullptr, nullptr, nullptr,
                                                  nullptr) == ERROR_SUCCESS;
         ++i, length = 256) {
      HKEY entry;
      if (RegOpenKeyExW(uninstall, name, 0, KEY_READ | view, &entry) != ERROR_SUCCESS) continue;
      if (ReadString(entry, L"DisplayName") == L"Quirandel")
        entries.push_back({name, ReadString(entry, L"DisplayVersion"), ReadString(entry, L"Publisher")});
      RegCloseKey(entry);
    }
    RegCloseKey(uninstall);
  }
  return entries;
}

// Tells whether the maker's own key is present in either registry view; ExpectNothingLeft uses it
// to see that the uninstaller removed the key as well as the entry.
bool MakerKeyExists() {
  for (REGSAM view : kRegistryViews) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Pomeletto", 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  return false;
}

// Windows puts a per-machine package's shortcuts in the common Start menu;
// Wine puts them in the user's.
std::vector<fs::path> StartMenuShortcuts() {
  std::vector<fs::path> found;
  // Both places are searched and both hits are kept, so the caller's check for exactly one
  // shortcut also catches a second copy.
  for (const KNOWNFOLDERID* folder : {&FOLDERID_CommonPrograms, &FOLDERID_Programs}) {
    fs::path shortcut = KnownFolder(*folder) / L"Quirandel.lnk";
    if (fs::exists(shortcut)) found.push_back(shortcut);
  }
  return found;
}

struct Shortcut {
  fs::path target;
  fs::path workingDirectory;
  fs::path icon;
};

// Reads the link file through the shell's COM objects, so COM must be initialised on this thread,
// as the fixture's SetUp does. A step that fails leaves its fields empty, and the caller's
// comparisons then fail.
Shortcut ReadShortcut(const fs::path& file) {
  Shortcut shortcut;
  IShellLinkW* link = nullptr;
  IPersistFile* persist = nullptr;
  wchar_t text[MAX_PATH] = {};
  int iconIndex = 0;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
    if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, 0))) shortcut.target = text;
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) shortcut.workingDirectory = text;
    if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &iconIndex))) shortcut.icon = text;
  }
  // Runs whether or not the chain above succeeded; a pointer that was never obtained is still null
  // and is passed over.
  if (persist) persist->Release();
  if (link) link->Release();
  return shortcut;
}

// Reads the processor type from the exe's header. The DWORD at 0x3C says where the PE signature
// starts and the type follows its four bytes: with 0x80 there, it lies at 0x84. A missing or
// foreign file gives 0, which matches neither package.
WORD Machine(const fs::path& exe) {
  std::string bytes = ReadBytes(exe);
  if (bytes.size() < 0x40) return 0;
  DWORD header = *reinterpret_cast<const DWORD*>(bytes.data() + 0x3C);
  // The explicit length of 4 keeps the two zero bytes, at which a plain C string would end.
  if (bytes.size() < header + 6 || bytes.compare(header, 4, std::string("PE\0\0", 4)) != 0) return 0;
  return *reinterpret_cast<const WORD*>(bytes.data() + header + 4);
}

// EnumWindows hands its callback a single value, so this carries the process id in and the window
// out.
struct FindWindowOf {
  DWORD processId;
  HWND found = nullptr;
};

HWND MainWindowOf(DWORD processId) {
  FindWindowOf search{processId};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<FindWindowOf*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        // A program may own other top-level windows, hidden ones among them, so owner, visibility
        // and title must all agree. Returning TRUE goes on to the next window.
        if (owner != search->processId || !IsWindowVisible(window) ||
            std::wstring(title) != L"Quirandel By Pomeletto")
          return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Starts the installed program as the shortcut does, waits for its main
// window, closes it as a user would, and expects the program to end well.
void StartAndClose(const Shortcut& shortcut) {
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(Start(L"\"" + shortcut.target.wstring() + L"\"", shortcut.workingDirectory.c_str(), process))
      << GetLastError();
  HWND window = nullptr;
  // Looks for the window up to 300 times with waits of 100 ms, about 30 seconds. Waiting on the
  // process instead of sleeping ends the loop at once if the program exits early.
  for (int i = 0; i < 300 && !window; ++i) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    window = MainWindowOf(process.dwProcessId);
  }
  EXPECT_NE(window, nullptr) << "no main window";
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  // Doubles as the mark for "did not end": it survives if the program is still running 10 seconds
  // later, which leads to the termination below and fails the check for 0.
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Only this package is installed, with all that goes with it.
void ExpectInstalled(const Package& package) {
  SCOPED_TRACE(package.name);
  fs::path folder = InstallFolder(package);
  EXPECT_EQ(Machine(folder / L"Quirandel.exe"), package.machine);
  EXPECT_TRUE(fs::exists(folder / L"LICENSE.txt"));
  for (const Package& other : kPackages) {
    if (other.machine != package.machine) {
      EXPECT_FALSE(fs::exists(InstallFolder(other))) << other.name;
    }
  }

  // The count must be exactly one: two would mean that the earlier package stayed registered
  // beside the new one. ASSERT also guards the index below.
  std::vector<UninstallEntry> entries = QuirandelEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].version, L"1.0.1.7");
  EXPECT_EQ(entries[0].publisher, L"Pomeletto");

  std::vector<fs::path> shortcuts = StartMenuShortcuts();
  ASSERT_EQ(shortcuts.size(), 1u);
  Shortcut shortcut = ReadShortcut(shortcuts[0]);
  EXPECT_EQ(shortcut.target, folder / L"Quirandel.exe");
  EXPECT_EQ(shortcut.workingDirectory / L"", folder / L"");  // either written with its final separator
  // Compares contents, since the installer keeps its own copy of the icon under another path.
  EXPECT_EQ(ReadBytes(shortcut.icon), ReadBytes(WindowsPath(QUIRANDEL_ICON))) << shortcut.icon;
}

// The product code has to be read before uninstalling, because the entry that holds it is gone
// afterwards. It names the folder under Windows\Installer where the shortcut's icon is kept.
void ExpectNothingLeft(const std::wstring& productCode) {
  for (const Package& package : kPackages) EXPECT_FALSE(fs::exists(InstallFolder(package))) << package.name;
  EXPECT_TRUE(StartMenuShortcuts().empty());
  EXPECT_TRUE(QuirandelEntries().empty());
  EXPECT_FALSE(MakerKeyExists());
  EXPECT_FALSE(fs::exists(KnownFolder(FOLDERID_Windows) / L"Installer" / productCode));
}

const wchar_t kWineOverrides[] = L"Software\\Wine\\DllOverrides";

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Wine's menu builder would copy the shortcut into this machine's own
    // desktop menu: off while the installers run.
    RegSetKeyValueW(HKEY_CURRENT_USER, kWineOverrides, L"winemenubuilder.exe", REG_SZ, L"", sizeof(wchar_t));
    for (const Package& package : kPackages)
      ASSERT_TRUE(fs::exists(WindowsPath(package.msi))) << package.msi << ": run tools/package";
    // Clears what an earlier, interrupted run may have left. It comes after the override is set,
    // because uninstalling runs msiexec too.
    RemoveEveryQuirandel();
  }
  void TearDown() override {
    // Must come before the override is deleted, for the same reason.
    RemoveEveryQuirandel();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineOverrides, L"winemenubuilder.exe");
    CoUninitialize();
  }
  static void RemoveEveryQuirandel() {
    // The entries are collected before the first removal, so the registry is not enumerated while
    // msiexec changes it. Going by product code also removes a package other than the ones just
    // built.
    for (const UninstallEntry& entry : QuirandelEntries()) Msiexec(L"/x", entry.productCode);
  }
};

class EachInstaller : public Installer, public testing::WithParamInterface<Package> {};

TEST_P(EachInstaller, InstallsForEveryUserAndUninstallsLeavingNothing) {
  const Package& package = GetParam();
  ASSERT_EQ(Install(package), 0u);
  ExpectInstalled(package);
  // A fatal failure inside ExpectInstalled returns from that function alone and the test goes on;
  // at() then throws where [] would read past an empty list.
  std::wstring productCode = QuirandelEntries().at(0).productCode;
  // The 32-bit program cannot run on this machine (see README.md).
  if (package.machine == IMAGE_FILE_MACHINE_AMD64) {
    StartAndClose(ReadShortcut(StartMenuShortcuts().at(0)));
  }

  ASSERT_EQ(Msiexec(L"/x", WindowsPath(package.msi)), 0u);
  ExpectNothingLeft(productCode);
}

// The name ends the test's full name, as in
// Packages/EachInstaller.InstallsForEveryUserAndUninstallsLeavingNothing/64bit.
INSTANTIATE_TEST_SUITE_P(Packages, EachInstaller, testing::ValuesIn(kPackages),
                         [](const testing::TestParamInfo<Package>& info) { return std::string(info.param.name); });

TEST_F(Installer, EitherPackageReplacesTheOther) {
  // Three installs cover both directions, 32-bit to 64-bit and back, with no uninstall between
  // them; ExpectInstalled checks after each that the other folder and entry are gone.
  for (const Package* package : {&k32Bit, &k64Bit, &k32Bit}) {
    ASSERT_EQ(Install(*package), 0u) << package->name;
    ExpectInstalled(*package);
  }
  std::wstring productCode = QuirandelEntries().at(0).productCode;
  ASSERT_EQ(Msiexec(L"/x", WindowsPath(k32Bit.msi)), 0u);
  ExpectNothingLeft(productCode);
}

}  // namespace
