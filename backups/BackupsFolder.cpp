#include "backups/BackupsFolder.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#endif

namespace backups {

namespace {
constexpr const char* ApplicationName = "Quirnel";
}

#ifdef _WIN32
// The shell's known folder, not the environment: what the user's profile says.
std::filesystem::path BackupsFolder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder);
    std::filesystem::path path;
    if (SUCCEEDED(result) && folder && *folder) path = std::filesystem::path(std::wstring(folder));
    CoTaskMemFree(folder);
    if (path.empty()) return {};
    return path / ApplicationName / "Backups";
}
#else
std::filesystem::path BackupsFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string data = dataHome && *dataHome == '/' ? dataHome : "";
    if (data.empty()) {
        // "/" stands in for a missing home, as it does for Qt.
        const char* home = std::getenv("HOME");
        data = std::string(home && *home ? home : "/") + "/.local/share";
    }
    return std::filesystem::path(data + "/" + ApplicationName + "/Backups");
}
#endif

}  // namespace backups
