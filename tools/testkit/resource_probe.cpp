// Reads a program's branding as Windows does, for the tests:
//
//   resource_probe FILE.exe
//
// prints "name=value" lines: the version strings that GetFileVersionInfo
// and VerQueryValue give (ProductName=..., and so on, in the file's first
// translation), "FixedFileVersion=a.b.c.d" and "FixedProductVersion=...",
// "IconCount=N" (icon groups the shell finds), and of the first icon as the
// shell extracts it at the large size "IconSize=WxH" and "IconPixel=RRGGBB"
// (its centre). Exit code: 0, or 1 when the file has no version
// information.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kKeys[] = {"ProductName",      "CompanyName",    "FileDescription",
                             "FileVersion",      "ProductVersion", "LegalCopyright",
                             "OriginalFilename", "InternalName"};

void Print(const std::string& name, const std::string& value) {
    const std::string line = name + "=" + value + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
}

std::string Version(DWORD high, DWORD low) {
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", high >> 16, high & 0xFFFF, low >> 16,
                  low & 0xFFFF);
    return text;
}

bool PrintVersion(const char* path) {
    DWORD handle = 0;
    // A size of zero means the file has no version information, which makes WinMain exit with 1;
    // the handle argument is not used afterwards.
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path, 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" yields the fixed VS_FIXEDFILEINFO block, so the numeric versions print
    // before any strings.
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        Print("FixedFileVersion", Version(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
        Print("FixedProductVersion", Version(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
    }
    WORD* translation = nullptr;
    // Translation holds language and code page WORD pairs, and only the first pair is used. Under
    // 4 bytes means no whole pair, so the strings are skipped, but the file still counts as having
    // version information.
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return true;
    char block[64];
    // The pair is formatted in lowercase hex: language 0x0409 with code page 0x04B0 gives
    // "\\StringFileInfo\\040904b0\\".
    std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\", translation[0],
                  translation[1]);
    for (const char* key : kKeys) {
        char* value = nullptr;
        if (VerQueryValueA(data.data(), (std::string(block) + key).c_str(),
                           reinterpret_cast<void**>(&value), &length) &&
            value)
            Print(key, value);
    }
    return true;
}

void PrintIcon(const char* path) {
    // Index -1 with null arrays makes ExtractIconExA return the number of icons instead of
    // extracting one.
    Print("IconCount", std::to_string(ExtractIconExA(path, -1, nullptr, nullptr, 0)));
    HICON large = nullptr;
    if (ExtractIconExA(path, 0, &large, nullptr, 1) == 0 || !large) return;
    ICONINFO info{};
    // A monochrome icon has no colour bitmap, so no size or pixel is printed for it.
    if (GetIconInfo(large, &info) && info.hbmColor) {
        BITMAP bitmap{};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        Print("IconSize", std::to_string(bitmap.bmWidth) + "x" + std::to_string(bitmap.bmHeight));
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = bitmap.bmWidth;
        // A negative height requests top-down rows, so row bmHeight/2 counts from the top.
        format.bmiHeader.biHeight = -bitmap.bmHeight;
        format.bmiHeader.biPlanes = 1;
        // At 32 bits each pixel fills one DWORD whose low three bytes read as 0xRRGGBB, which the
        // mask below keeps.
        format.bmiHeader.biBitCount = 32;
        std::vector<DWORD> pixels(size_t(bitmap.bmWidth) * bitmap.bmHeight);
        HDC screen = GetDC(nullptr);
        if (!pixels.empty() && GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(),
                                         &format, DIB_RGB_COLORS)) {
            char text[16];
            std::snprintf(
                text, sizeof text, "%06lX",
                pixels[size_t(bitmap.bmHeight / 2) * bitmap.bmWidth + bitmap.bmWidth / 2] &
                    0xFFFFFF);
            Print("IconPixel", text);
        }
        ReleaseDC(nullptr, screen);
    }
    // GetIconInfo creates both bitmaps, so the caller must delete them.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(large);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc != 2) return 2;
    const bool found = PrintVersion(__argv[1]);
    // The icon is probed even when there is no version information, and this does not affect the
    // exit code.
    PrintIcon(__argv[1]);
    return found ? 0 : 1;
}
