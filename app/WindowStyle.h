// The style the window's layout was made for: Windows' metrics, the
// focus frame on the window's borderless edits, and cues that stay legible in
// a dark palette.
#pragma once

#include <QProxyStyle>

class TWindowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

private:
    static bool IsBorderlessEdit(const QWidget* widget);
    bool DrawsOwnRadioButton(const QStyleOption* option) const;
    static void DrawFocusFrame(const QStyleOption* option, QPainter* painter, QPalette::ColorRole background);
    static void DrawRadioButton(const QStyleOption* option, QPainter* painter);
};
