// The Windows resources of quirnel.exe, linked into this test program the
// same way: Explorer finds the icon and the version 0.2 in them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// GetModuleFileNameW with a null module gives the path of this test program itself; the buffer
// starts MAX_PATH wide and is cut to the character count the call returns, so a failed call leaves
// an empty path.
std::wstring OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// The version block is read in two steps: its size first, then the block into a buffer of that
// size, which the later VerQueryValueW lookups point into.
TEST(WindowsResources, CarryTheVersion) {
    const std::wstring path = OwnPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // dwFileVersionMS holds the major number in its high 16 bits and the minor in its low 16, so
    // 0.2 reads as (0 << 16) | 2 = 2.
    EXPECT_EQ(fixed->dwFileVersionMS, 2u);  // 0.2
    EXPECT_EQ(fixed->dwProductVersionMS, 2u);

    for (const auto& [name, expected] : {std::pair<const wchar_t*, std::wstring>{L"ProductVersion", L"0.2"},
                                         {L"ProductName", L"Quirnel"},
                                         {L"OriginalFilename", L"quirnel.exe"}}) {
        wchar_t* value = nullptr;
        // The strings are looked up in the string table under language and code page 040904B0.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::wstring(value), expected);
    }
}

TEST(WindowsResources, CarryTheIcon) {
    // Each size is asked of icon resource 1 of this program; a null handle means no image could be
    // loaded at that size.
    for (int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
    }
}

}  // namespace
