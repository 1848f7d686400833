#include "app/FormLook.h"

#include <QImageReader>
#include <QPixmap>
#include <QStringList>

QIcon ProgramIcon() {
    // Read as PNG and nothing else: asked to find the reader itself, Qt loads
    // every image format plugin (GIF, ICO, JPEG and its library) first.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/quirnel-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QFont FormFont() {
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
    // so that no caption is clipped at the controls' fixed sizes.
    QFont font(QStringList{"Liberation Sans", "Arial", "Helvetica"});
#endif
    font.setPixelSize(11);
    return font;
}
