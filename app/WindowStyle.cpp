#include "app/WindowStyle.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionFrame>

#include "app/Contrast.h"

// Windows' own gap between a radio button's circle and its label; Qt's wider
// one would clip "German" at its 57 pixels.
int TWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_RadioButtonLabelSpacing) return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// The window's edits have no border, and with it the style's sign of the
// focus would be gone: the focused one draws the frame that the style gives a
// focused edit, its outer line in the focus colour, which stands out from the
// edit's background where the style's grey shades may not.
void TWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (element == PE_IndicatorRadioButton && DrawsOwnRadioButton(option)) return DrawRadioButton(option, painter);
    const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element == PE_PanelLineEdit && panel && panel->lineWidth == 0 && (panel->state & State_HasFocus) &&
        IsBorderlessEdit(widget)) {
        QStyleOptionFrame framed = *panel;
        framed.lineWidth = pixelMetric(PM_DefaultFrameWidth, option, widget);
        QProxyStyle::drawPrimitive(element, &framed, painter, widget);
        DrawFocusFrame(option, painter, QPalette::Base);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// A line edit without a frame of its own, not the inner edit of a spin box or
// combo box, or a memo without a frame.
bool TWindowStyle::IsBorderlessEdit(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->hasFrame() && !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) &&
               !qobject_cast<const QComboBox*>(edit->parentWidget());
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) return memo->frameShape() == QFrame::NoFrame;
    return false;
}

// Qt's "Windows" style draws the circle in the palette's 3D shades, which a
// dark palette often leaves light: the enabled circle, filled with the dark
// base, then shows fainter than a disabled one. In a dark palette the circle
// is drawn in the text colours instead.
bool TWindowStyle::DrawsOwnRadioButton(const QStyleOption* option) const {
    return IsDarkPalette(option->palette) && baseStyle()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

// A frame of one pixel in a colour that stands out from the background.
void TWindowStyle::DrawFocusFrame(const QStyleOption* option, QPainter* painter, QPalette::ColorRole background) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(FocusFrameColour(option->palette, background), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

void TWindowStyle::DrawRadioButton(const QStyleOption* option, QPainter* painter) {
    const bool enabled = option->state & State_Enabled;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QRectF circle = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(option->palette.color(group, QPalette::WindowText), 1));
    painter->setBrush(option->palette.color(group, enabled ? QPalette::Base : QPalette::Window));
    painter->drawEllipse(circle);
    if (option->state & State_On) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.color(group, QPalette::Text));
        const qreal inset = circle.width() * 0.3;
        painter->drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}

// Every menu bar asks for its extension button's icon as it is made. The
// style's own is a PNG that Qt reads only after loading every image format
// plugin (GIF, ICO, JPEG and its library) to find the one that reads it: the
// start-up would pay for all of them. The same arrow, drawn.
QIcon TWindowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption arrow;
    if (widget) arrow.initFrom(widget);
    arrow.rect = pixmap.rect();
    arrow.state = State_Enabled;
    drawPrimitive(icon == SP_ToolBarHorizontalExtensionButton ? PE_IndicatorArrowRight : PE_IndicatorArrowDown, &arrow,
                  &painter, widget);
    return QIcon(pixmap);
}
