#include "app/PrivateRegistry.h"

#include <windows.h>

#include <string>

namespace {

// One key per process, so that two running copies never share one.
std::wstring PrivateKeyName() { return L"Software\\Quirnel\\" + std::to_wstring(GetCurrentProcessId()); }

}  // namespace

TPrivateRegistryScope::TPrivateRegistryScope() {
    HKEY key = nullptr;
    // Volatile: never written to disk, so that not even a crash inside the
    // scope leaves it behind past the session.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, PrivateKeyName().c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    key_ = key;
    // HKEY_CURRENT_USER alone, where Qt writes; its reads of HKEY_LOCAL_MACHINE
    // create nothing, and the rest of the process keeps the real one.
    RegOverridePredefKey(HKEY_CURRENT_USER, key);
}

TPrivateRegistryScope::~TPrivateRegistryScope() {
    if (!key_) return;
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(static_cast<HKEY>(key_));
    RegDeleteTreeW(HKEY_CURRENT_USER, PrivateKeyName().c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, PrivateKeyName().c_str());
    // The parent goes too, unless another running copy still has its key there.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Quirnel");
}
