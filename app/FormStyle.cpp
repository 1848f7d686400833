#include "app/FormStyle.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionFrame>

// Windows' own gap between a radio button's circle and its label; Qt's wider
// one would clip "German" at its 57 pixels.
int TFormStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_RadioButtonLabelSpacing) return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// The window's edits have no border, and with it the style's sign of the
// focus would be gone: the focused one draws the frame that the style gives a
// focused edit.
void TFormStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element == PE_PanelLineEdit && panel && panel->lineWidth == 0 && (panel->state & State_HasFocus) &&
        IsBorderlessEdit(widget)) {
        QStyleOptionFrame framed = *panel;
        framed.lineWidth = pixelMetric(PM_DefaultFrameWidth, option, widget);
        QProxyStyle::drawPrimitive(element, &framed, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// A line edit without a frame of its own, not the inner edit of a spin box or
// combo box, or a memo without a frame.
bool TFormStyle::IsBorderlessEdit(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->hasFrame() && !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) &&
               !qobject_cast<const QComboBox*>(edit->parentWidget());
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) return memo->frameShape() == QFrame::NoFrame;
    return false;
}
