// The built executables as Windows sees them: their headers and imports, and
// the icon, glyphs and version record read through the system's own calls.
// The 64-bit exe is the one the tests run; the 32-bit release exe, which this
// machine cannot run, is read the same way when it has been built.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE  // the resource types as wide names
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// MAKELANGID shifts the sublanguage up ten bits: 2 << 10 is 0x0800, and LANG_ITALIAN's 0x10 makes
// 0x0810. The same four digits open the string table's name, 081004E4, in the version test.
const WORD kItalianSwiss = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN_SWISS);  // 0x0810

struct Executable {
  const char* name;
  const char* path;  // as the build knows it
  WORD machine;
  WORD optionalMagic;
};

// googletest finds this by argument-dependent lookup when it prints a test's parameter; without it
// a failure would show the struct's raw bytes.
void PrintTo(const Executable& executable, std::ostream* out) { *out << executable.name; }

// The name is also the suffix of each test's name and what SetUp tells the two by, so it must stay
// unique and made of letters and digits.
const Executable kExecutables[] = {
    {"win64", QUIRANDEL_EXE, IMAGE_FILE_MACHINE_AMD64, IMAGE_NT_OPTIONAL_HDR64_MAGIC},
    {"win32", QUIRANDEL_WIN32_EXE, IMAGE_FILE_MACHINE_I386, IMAGE_NT_OPTIONAL_HDR32_MAGIC},
};

// A Unix path from the build, under Wine: its drive Z: is the Unix root.
std::wstring WindowsPath(const std::string& path) {
  // Each byte becomes one wide character, which is right for ASCII paths.
  std::wstring wide(path.begin(), path.end());
  // This must come before the slashes are turned, as it knows a Unix path by its leading '/':
  // /build/a.exe becomes Z:\build\a.exe.
  if (!wide.empty() && wide.front() == L'/') wide = L"Z:" + wide;
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

// A file that cannot be opened gives an empty vector, which ReadPe answers with facts that are all
// zero.
std::vector<unsigned char> ReadFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);  // MinGW's libstdc++ takes wide paths
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value that would run past the end of the file comes back as all zeros, so the callers need no
// range checks. The bytes are copied because a structure in the file need not be aligned for T.
template <class T>
T At(const std::vector<unsigned char>& file, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= file.size()) std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

// The parts of a PE file's headers the tests look at, read from its bytes.
struct PeFacts {
  // Zeros stand for a file that is not a PE image, so the comparisons with the expected machine
  // and magic fail for it.
  WORD machine = 0, magic = 0, subsystem = 0, dllCharacteristics = 0;
  DWORD relocations = 0;          // the size of the base relocation table
  std::set<std::string> imports;  // DLL names, upper case
};

// Goes from the DOS header to the PE signature, the file header, the optional header and the
// section table, then follows the import directory to the DLL names. Everything is read from the
// bytes on disk, so addresses meant for the loaded image have to be translated by offsetOf.
PeFacts ReadPe(const std::vector<unsigned char>& file) {
  PeFacts facts;
  auto dos = At<IMAGE_DOS_HEADER>(file, 0);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || At<DWORD>(file, dos.e_lfanew) != IMAGE_NT_SIGNATURE) return facts;
  const std::size_t header = dos.e_lfanew + 4;
  auto fileHeader = At<IMAGE_FILE_HEADER>(file, header);
  const std::size_t optional = header + sizeof(IMAGE_FILE_HEADER);
  facts.machine = fileHeader.Machine;
  // The magic is the first word of both forms of the optional header, so it can be read before the
  // form is known.
  facts.magic = At<WORD>(file, optional);
  IMAGE_DATA_DIRECTORY imports{};
  // The 32-bit and 64-bit headers name these fields alike but hold some at different offsets; a
  // generic lambda lets one body read both.
  auto read = [&](const auto& o) {
    facts.subsystem = o.Subsystem;
    facts.dllCharacteristics = o.DllCharacteristics;
    facts.relocations = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size;
    imports = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  };
  if (facts.magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC)
    read(At<IMAGE_OPTIONAL_HEADER32>(file, optional));
  else
    read(At<IMAGE_OPTIONAL_HEADER64>(file, optional));
  // The section table starts where the file header says the optional header ends, not at the size
  // of the structure read above.
  const std::size_t sections = optional + fileHeader.SizeOfOptionalHeader;
  // Turns an address in the loaded image into an offset in the file. With a section at address
  // 0x3000 whose data starts at 0x1200 in the file, 0x3010 gives 0x1210. An address in no section
  // gives the file's size, which ends the loops below at once.
  auto offsetOf = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < fileHeader.NumberOfSections; ++i) {
      auto s = At<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
      // Either size can be the larger: the data in the file is padded, and a section may be longer
      // in memory than on disk.
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return file.size();
  };
  // The import table has no count: a descriptor without a name closes it. A read past the end
  // gives zeros too, and so stops here as well.
  for (std::size_t d = offsetOf(imports.VirtualAddress); d < file.size(); d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    auto descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(file, d);
    if (descriptor.Name == 0) break;
    std::string name;
    // Case does not matter in DLL names, so they are kept in capitals, as IsSystemDll expects
    // them.
    for (std::size_t c = offsetOf(descriptor.Name); c < file.size() && file[c]; ++c)
      name += static_cast<char>(std::toupper(file[c]));
    facts.imports.insert(name);
  }
  return facts;
}

bool IsSystemDll(const std::string& name) {
  // The DLLs a bare window loads: the stack protector's canary comes from the
  // C runtime (vcl/win32/stack_protector.cpp).
  static const std::set<std::string> kSystem = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "COMCTL32.DLL",
                                                "MSVCRT.DLL"};
  // rfind from position 0 can match only at the start, so this asks whether the name begins with
  // the prefix of Windows' API sets.
  return kSystem.count(name) || name.rfind("API-MS-WIN-", 0) == 0;
}

// The exe's resources, as a program reads another program's resources.
class Resources {
public:
  // Mapped as data, the exe runs no code and loads no imports, which lets a 64-bit process open
  // the 32-bit one. When loading fails the module is null, and a null module would mean the test's
  // own exe to the resource calls; the tests therefore assert module() first.
  explicit Resources(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Resources() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module twice.
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  HMODULE module() const { return module_; }

  // The bytes of a resource in one language, or nothing when it has none in it.
  std::vector<unsigned char> Find(LPCWSTR type, LPCWSTR name, WORD language) const {
    HRSRC found = FindResourceExW(module_, type, name, language);
    if (!found) return {};
    // The pointer leads into the mapped module and needs no release; the bytes are copied out, so
    // the result may outlive this object.
    auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
    return {bytes, bytes + SizeofResource(module_, found)};
  }

private:
  HMODULE module_;
};

class ExecutableTest : public ::testing::TestWithParam<Executable> {
protected:
  // Both a failed assertion and a skip here keep the test's body from running, so the tests can
  // take it that path_ names an existing file.
  void SetUp() override {
    path_ = WindowsPath(GetParam().path);
    if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // Only the 32-bit exe may be missing: another preset builds it.
      ASSERT_NE(std::string(GetParam().name), "win64") << "not built: " << GetParam().path;
      GTEST_SKIP() << "the 32-bit exe is not built: " << GetParam().path;
    }
  }
  std::wstring path_;
};

TEST_P(ExecutableTest, IsAWindowsGuiProgramImportingOnlySystemDlls) {
  PeFacts pe = ReadPe(ReadFile(path_));
  EXPECT_EQ(pe.machine, GetParam().machine);
  EXPECT_EQ(pe.magic, GetParam().optionalMagic);
  EXPECT_EQ(pe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  // Without this, an import table that could not be read would pass the loop below, having no
  // names to check.
  EXPECT_TRUE(pe.imports.count("USER32.DLL") && pe.imports.count("KERNEL32.DLL"));
  for (const std::string& dll : pe.imports) EXPECT_TRUE(IsSystemDll(dll)) << dll << " is not a system DLL";
}

TEST_P(ExecutableTest, LoadsAnywhereAndNeverRunsItsData) {
  PeFacts pe = ReadPe(ReadFile(path_));
  EXPECT_TRUE(pe.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_GT(pe.relocations, 0u) << "without its relocations the system cannot move it";
  EXPECT_TRUE(pe.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
  bool wide = GetParam().optionalMagic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  // An equality, not a mere check for the flag: the 32-bit exe must not have it.
  EXPECT_EQ((pe.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA) != 0, wide)
      << "anywhere in a 64-bit address space";
}

// The handler that a function calls when it finds its canary overwritten
// (vcl/win32/stack_protector.cpp; tests/vcl's stack_protector_tests end a
// probe through it): the exe is stripped, so it is known by the message it
// gives a debugger.
TEST_P(ExecutableTest, ChecksTheCanariesOfItsStackFrames) {
  std::vector<unsigned char> file = ReadFile(path_);
  const std::string message = "*** stack smashing detected ***";
  EXPECT_NE(std::search(file.begin(), file.end(), message.begin(), message.end()), file.end())
      << "no stack protector";
}

TEST_P(ExecutableTest, HasTheVersionRecord) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  // VerQueryValueW hands out pointers into this block, so it must live as long as they are used.
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "1.0";
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010007u) << "1.7";
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010007u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  // Two words of two bytes, the language and then the code page; a longer value would list further
  // pairs.
  ASSERT_EQ(length, 4u) << "one language and code page";
  EXPECT_EQ(translation[0], kItalianSwiss);
  EXPECT_EQ(translation[1], 1252);

  struct Entry {
    const wchar_t* name;
    const wchar_t* value;
  };
  // The order counts: the names are compared one by one with the stored order at the end of this
  // test.
  const Entry entries[] = {
      {L"CompanyName", L"Pomeletto"},        {L"FileDescription", L"Quirandel"},
      {L"FileVersion", L"1.0.1.7"},          {L"InternalName", L"Quirandel.exe"},
      {L"LegalCopyright", L"Pomeletto 1999"}, {L"LegalTrademarks", L"Pomeletto 1999"},
      {L"OriginalFilename", L"Quirandel.exe"}, {L"ProductName", L"Quirandel"},
      {L"ProductVersion", L"1.0.1.3"},       {L"Comments", L""},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(std::string(entry.name, entry.name + wcslen(entry.name)));
    wchar_t* value = nullptr;
    // The table is named by language and code page in hexadecimal: 0810, and 04E4 for 1252.
    std::wstring query = std::wstring(L"\\StringFileInfo\\081004E4\\") + entry.name;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(std::wstring(value), entry.value);
  }

  // The string table's entries in their order, as the block stores them:
  // each a 16-bit length, value length and type, then its name.
  std::vector<std::wstring> order;
  const auto* table = block.data();
  // Rounds up to a multiple of four, where each part of the block starts: 38 becomes 40, and 40
  // stays.
  auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  auto keyOf = [](const unsigned char* node) { return reinterpret_cast<const wchar_t*>(node + 6); };
  // The root's key, VS_VERSION_INFO, takes 32 bytes with its terminator; after the 6 bytes of
  // header that is 38, aligned 40. The fixed information's 52 bytes then put the first child at
  // 92.
  std::size_t offset = align(6 + 2 * (wcslen(keyOf(table)) + 1)) + sizeof(VS_FIXEDFILEINFO);
  std::size_t blockEnd = *reinterpret_cast<const WORD*>(table);
  for (offset = align(offset); offset < blockEnd;) {
    const unsigned char* child = table + offset;
    WORD childLength = *reinterpret_cast<const WORD*>(child);
    if (std::wstring(keyOf(child)) == L"StringFileInfo") {
      // Aligning within the child is enough because the child itself starts on a multiple of four.
      // Here 6 + 30 is 36, where the string table begins.
      const unsigned char* strings = child + align(6 + 2 * (wcslen(keyOf(child)) + 1));
      ASSERT_EQ(std::wstring(keyOf(strings)), L"081004E4") << "the one string table";
      WORD stringsLength = *reinterpret_cast<const WORD*>(strings);
      for (std::size_t at = align(6 + 2 * (wcslen(keyOf(strings)) + 1)); at < stringsLength;) {
        const unsigned char* entry = strings + at;
        order.push_back(keyOf(entry));
        // An entry's length leaves out the padding after it, so the next start has to be aligned
        // again.
        at = align(at + *reinterpret_cast<const WORD*>(entry));
      }
      // The first table has to reach the end of its parent; bytes left over would be another
      // table.
      EXPECT_GE(align(static_cast<std::size_t>(strings - child) + stringsLength), childLength)
          << "no second string table";
    }
    // A length of zero would leave the offset where it is and the loop would not end.
    if (childLength == 0) break;
    offset = align(offset + childLength);
  }
  // Fatal, as the loop below uses the same index for both lists.
  ASSERT_EQ(order.size(), std::size(entries));
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], entries[i].name) << "entry " << i;
}

TEST_P(ExecutableTest, HasTheProgramIconInItalianSwiss) {
  Resources resources(path_);
  ASSERT_TRUE(resources.module());
  std::vector<unsigned char> group = resources.Find(RT_GROUP_ICON, L"MAINICON", kItalianSwiss);
  ASSERT_FALSE(group.empty()) << "MAINICON's icon group in language 0x0810";
  // The group starts with three words, reserved, type and count, so the count is at 4 and the
  // entries begin at 6.
  ASSERT_EQ(At<WORD>(group, 4), 3) << "the icon at 32, 16 and 48 pixels, for title and task bars at every scale";
  // Each entry, 14 bytes: width, height, colours, reserved, planes, bits, bytes, image id.
  const int sizes[] = {32, 16, 48};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    // The entries are at 6, 20 and 34.
    const std::size_t entry = 6 + 14 * i;
    EXPECT_EQ(group[entry], sizes[i]);
    EXPECT_EQ(group[entry + 1], sizes[i]);
    EXPECT_EQ(group[entry + 2], 16) << "colours";
    EXPECT_EQ(At<WORD>(group, entry + 6), 4) << "bits a pixel";
  }
  // The first entry's image id: 6 for the header and 12 into the entry.
  WORD id = At<WORD>(group, 18);  // the 32-pixel one

  // The group only lists the images; each is a resource of its own, found by its number.
  std::vector<unsigned char> image = resources.Find(RT_ICON, MAKEINTRESOURCEW(id), kItalianSwiss);
  ASSERT_FALSE(image.empty()) << "the icon image in language 0x0810";
  auto header = At<BITMAPINFOHEADER>(image, 0);
  EXPECT_EQ(header.biWidth, 32);
  EXPECT_EQ(header.biHeight, 64) << "the colours and the mask";
  EXPECT_EQ(header.biBitCount, 4);
  // The header is followed by 16 palette entries of 4 bytes, 512 bytes of pixels at two to a byte,
  // and a mask of 32 rows of 4 bytes. With a header of 40 bytes the mask starts at 616 and the
  // image ends at 744.
  const std::size_t maskAt = header.biSize + 16 * 4 + 32 * 32 / 2, maskSize = 32 * 4;
  ASSERT_EQ(image.size(), maskAt + maskSize);
  // A set bit in the mask is a transparent pixel. This counts the bytes with at least one of them,
  // and the next count those with at least one opaque pixel; a byte on the picture's edge is in
  // both.
  auto maskBits = std::count_if(image.begin() + static_cast<long>(maskAt), image.end(),
                                [](unsigned char b) { return b != 0; });
  auto opaqueBytes = std::count_if(image.begin() + static_cast<long>(maskAt), image.end(),
                                   [](unsigned char b) { return b != 0xFF; });
  EXPECT_GT(maskBits, 0) << "a transparent background";
  EXPECT_GT(opaqueBytes, 0) << "and a picture";

  // And the system makes an icon of it, as the window and task bar take it.
  HICON icon = static_cast<HICON>(LoadImageW(resources.module(), L"MAINICON", IMAGE_ICON, 32, 32, 0));
  EXPECT_TRUE(icon);
  if (icon) DestroyIcon(icon);
}

TEST_P(ExecutableTest, HasTheGlyphsWithTheirTransparentCorner) {
  struct Glyph {
    const wchar_t* name;
    int width, height, bits;
    COLORREF corner;
  };
  const COLORREF olive = RGB(0x80, 0x80, 0x00), silver = RGB(0xC0, 0xC0, 0xC0);
  const Glyph glyphs[] = {
      {L"PLAY", 32, 16, 4, olive}, {L"START", 32, 16, 4, olive}, {L"STOP", 32, 16, 4, olive},
      {L"HELP", 32, 16, 4, olive}, {L"OK", 24, 23, 8, silver},
  };
  Resources resources(path_);
  ASSERT_TRUE(resources.module());
  HDC screen = GetDC(nullptr);
  for (const Glyph& glyph : glyphs) {
    SCOPED_TRACE(std::string(glyph.name, glyph.name + wcslen(glyph.name)));
    // LR_CREATEDIBSECTION keeps the colour depth stored in the resource; otherwise the bitmap
    // would be converted to suit the screen and its depth would say nothing about the glyph.
    auto bitmap = static_cast<HBITMAP>(LoadImageW(resources.module(), glyph.name, IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION));
    ASSERT_TRUE(bitmap);
    DIBSECTION facts{};
    // Only a DIB section fills the whole structure; for another bitmap GetObjectW returns the
    // smaller size of BITMAP.
    ASSERT_EQ(GetObjectW(bitmap, sizeof facts, &facts), static_cast<int>(sizeof facts));
    EXPECT_EQ(facts.dsBm.bmWidth, glyph.width);
    EXPECT_EQ(facts.dsBm.bmHeight, glyph.height);
    EXPECT_EQ(facts.dsBmih.biBitCount, glyph.bits);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Rows count downwards in a device context, so the bottom one is height - 1: 15 for PLAY, 22
    // for OK.
    EXPECT_EQ(GetPixel(memory, 0, glyph.height - 1), glyph.corner) << "bottom-left pixel";
    // The bitmap has to leave the device context before it is deleted, as GDI does not delete one
    // that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
}

// Runs every test once for each exe, under names such as
// BothArchitectures/ExecutableTest.HasTheVersionRecord/win64.
INSTANTIATE_TEST_SUITE_P(BothArchitectures, ExecutableTest, ::testing::ValuesIn(kExecutables),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
