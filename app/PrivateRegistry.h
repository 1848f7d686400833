// Qt's file dialog keeps the folders it visited in the user's settings: it
// reads them when it is made and writes them when it is destroyed. On Windows
// these settings are the registry keys HKEY_CURRENT_USER\Software\QtProject
// (Qt 6 uses the registry there whatever QSettings' default format is, and
// QSettings::setPath does not move them), and even a read creates the keys.
// While a TPrivateRegistryScope exists, this process's HKEY_CURRENT_USER is
// a volatile key of its own, deleted with all it holds
// when the scope ends: the window makes and destroys its dialogs inside one,
// so that nothing is read from or left in the registry. Elsewhere KeepNoSettings
// redirects the same settings, and the scope does nothing.
#pragma once

#ifdef _WIN32
class TPrivateRegistryScope {
public:
    TPrivateRegistryScope();
    ~TPrivateRegistryScope();
    TPrivateRegistryScope(const TPrivateRegistryScope&) = delete;
    TPrivateRegistryScope& operator=(const TPrivateRegistryScope&) = delete;

private:
    void* key_ = nullptr;  // the volatile key, an HKEY
};
#else
class TPrivateRegistryScope {
public:
    TPrivateRegistryScope() {}
};
#endif
