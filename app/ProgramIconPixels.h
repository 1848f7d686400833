// The program's icon as raw pixels, compiled in from packaging/icons/*.rgba.
#pragma once

#include <array>

struct IconPixels {
    int size;                   // width and height
    const unsigned char* rgba;  // size * size pixels: red, green, blue, alpha
};

// 16, 24, 32, 48 and 64 pixels.
extern const std::array<IconPixels, 5> ProgramIconPixels;
