// quirnel-cli in a console window: the console gets its text as UTF-16
// (WriteConsoleW), so that every character shows whatever the console's
// code page; a redirected output gets UTF-8 bytes (the other tests). Under
// Wine a console works where Wine runs in a terminal:
//   script -qc "wine64 cli_tests.exe --gtest_filter=*Console*" /dev/null
#include <windows.h>

#include <string>

#include "CliFixture.h"

namespace {

using namespace clitest;

// The console's characters, row after row.
std::wstring ScreenText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info)) return {};
    std::wstring text(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

TEST_F(CliTest, ConsoleShowsEveryCharacter) {
    Bytes bytes = FullMenuFile(English()).bytes;
    std::u16string caption = u"Gr\u00FC\u00DFe \u00FCberall";
    caption.resize(static_cast<std::size_t>(English().places[8].limit), u' ');
    Put(bytes, English().places[8].offset, Utf16Field(caption));
    const std::filesystem::path menu = dir / "topmenu_plugin.rco";
    WriteAll(menu, bytes);

    // The console the test runs in, or one of its own, which the program
    // inherits as its standard output and error.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const auto openConsole = [&] {
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_EXISTING, 0, nullptr);
    };
    const auto usable = [](HANDLE handle) {
        DWORD mode = 0;
        return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
    };
    HANDLE console = openConsole();
    bool allocated = false;
    if (!usable(console)) {
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        FreeConsole();
        allocated = AllocConsole();
        console = openConsole();
    }
    if (!usable(console)) {
        // Wine makes no working console without a terminal or a display.
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        if (allocated) FreeConsole();
        GTEST_SKIP() << "no console to write to here";
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path program = std::filesystem::path(self).parent_path() / "quirnel-cli.exe";
    std::wstring command = L"\"" + program.wstring() + L"\" captions \"" + menu.wstring() + L"\" --edition en";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nullptr;
    start.hStdOutput = console;
    start.hStdError = console;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &start, &process));
    WaitForSingleObject(process.hProcess, 30000);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::wstring screen = ScreenText(console);
    CloseHandle(console);
    if (allocated) FreeConsole();

    EXPECT_EQ(status, 0u);
    EXPECT_NE(screen.find(L"Gr\u00FC\u00DFe \u00FCberall"), std::wstring::npos)
        << std::string(screen.begin(), screen.end()).substr(0, 400);
    // Not the UTF-8 bytes, each shown as a character of a code page.
    EXPECT_EQ(screen.find(L"Gr\u00C3"), std::wstring::npos);
}

}  // namespace
