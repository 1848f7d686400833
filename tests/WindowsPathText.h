// The path as the system itself gives it in UTF-8, for the Windows tests to
// hold the file layer's texts against.
#pragma once

#include <filesystem>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The path as UTF-8, converted by the system rather than by the file layer.
inline std::string SystemUtf8(const std::filesystem::path& file) {
    const std::wstring& text = file.native();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}
