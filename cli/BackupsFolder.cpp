#include "cli/BackupsFolder.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#endif

namespace cli {

namespace {
constexpr const char* ApplicationName = "Quirnel";
}

#ifdef _WIN32
// Qt asks the shell for the known folder too, not the environment.
std::filesystem::path BackupsFolder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder);
    std::filesystem::path path;
    if (SUCCEEDED(result) && folder && *folder) path = std::filesystem::path(std::wstring(folder));
    CoTaskMemFree(folder);
    if (path.empty()) return {};
    // Qt gives its paths with forward slashes; the file layer takes either.
    return path / ApplicationName / "Backups";
}
#else
std::filesystem::path BackupsFolder() {
    // Qt takes XDG_DATA_HOME as it is when set, else $HOME/.local/share
    // ("/" standing in for a missing home).
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string data = dataHome ? dataHome : "";
    if (data.empty()) {
        const char* home = std::getenv("HOME");
        data = std::string(home && *home ? home : "/") + "/.local/share";
    }
    return std::filesystem::path(data + "/" + ApplicationName + "/Backups");
}
#endif

}  // namespace cli
