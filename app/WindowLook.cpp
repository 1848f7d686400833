#include "app/WindowLook.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include "app/ProgramIconPixels.h"

QIcon ProgramIcon() {
    // Wrapped, not decoded: reading PNG files brought Qt's PNG reader, libpng
    // and zlib into memory at start (about 300 KiB) for a few kilobytes of pixels.
    QIcon icon;
    for (const IconPixels& pixels : ProgramIconPixels)
        icon.addPixmap(QPixmap::fromImage(
            QImage(pixels.rgba, pixels.size, pixels.size, QImage::Format_RGBA8888)));
    return icon;
}

QFont WindowFont() {
#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap face: drawn at a size it has no
    // bitmaps for (always under Wine, and on screens scaled past 100 %) it
    // loses its thinnest strokes, the capital I first. "Microsoft Sans Serif"
    // is its outline version, with its widths, on every Windows. Wine has
    // none; its own Tahoma draws every letter (Wine draws the capital I of
    // Liberation Sans and Arial's other stand-ins at 11 pixels as nothing).
    QFont font(QStringList{"Microsoft Sans Serif", "Tahoma"});
#else
    // "MS Sans Serif" is Windows' own, and asking for it elsewhere costs a
    // search for a substitute at start-up. These faces have about its width,
    // so that the layout keeps the sizes it was made for.
    QFont font(QStringList{"Liberation Sans", "Arial", "Helvetica"});
#endif
    // A desktop font the user made larger than the usual 9 to 11 points (Windows,
    // KDE, GNOME) makes the face larger, a pixel a point; the layout grows with
    // it (TLayoutScale). Up to 11 points every control keeps its place.
    // Read from the font as asked for: matching it to a file would load a face
    // the window does not show.
    const QFont desktop = QGuiApplication::font();
    const double desktopPoints = desktop.pointSizeF() > 0 ? desktop.pointSizeF() : desktop.pixelSize() * 72.0 / 96;
    font.setPixelSize(std::max(11, int(std::lround(desktopPoints))));
    return font;
}
