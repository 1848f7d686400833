// Paths between the window's texts and the file layer.
#pragma once

#include <filesystem>

#include <QString>

// The path a path field or a dialog shows, for the file layer. On Windows
// through the wide string, which holds every name NTFS allows, an unpaired
// surrogate included; libstdc++ would convert a UTF-16 string through UTF-8,
// which has no room for one.
inline std::filesystem::path ToPath(const QString& text) {
#ifdef Q_OS_WIN
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdU16String());
#endif
}

// A path of the file layer as the window shows it: the inverse of ToPath.
inline QString ToText(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QString::fromStdU16String(path.u16string());
#endif
}
