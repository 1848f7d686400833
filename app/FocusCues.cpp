/*
 * Marks which watched edit has the focus. A filter on each edit swaps its selection colours on
 * focus in and out, and paints a frame on a focused memo's viewport. Since the filter returns
 * false in every case, it only adds to what the widgets do themselves.
 */
#include "app/FocusCues.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>

void TFocusCues::Watch(QLineEdit* edit) {
    edit->installEventFilter(this);
    ShowSelection(edit, edit->hasFocus());
}

void TFocusCues::Watch(QPlainTextEdit* memo) {
    memo->installEventFilter(this);
    // The viewport gets the filter too, as the memo's text and frame are painted there.
    memo->viewport()->installEventFilter(this);
    ShowSelection(memo, memo->hasFocus());
}

bool TFocusCues::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        ShowSelection(widget, event->type() == QEvent::FocusIn);
        // The viewport is repainted so that the frame appears or goes with the focus.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) memo->viewport()->update();
    } else if (event->type() == QEvent::PaletteChange && !qobject_cast<QPlainTextEdit*>(widget->parentWidget())) {
        // A new palette: the hidden selection takes its colours. Setting the
        // same colours again sends no event.
        ShowSelection(widget, widget->hasFocus());
    } else if (event->type() == QEvent::Paint) {
        // The filter runs before the viewport's own paint handler, so the frame lies under the
        // text; a viewport is recognised by its memo parent.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget->parentWidget()); memo && memo->hasFocus())
            DrawFrame(memo, widget);
    }
    return false;
}

// Unfocused, the selection takes the colours of the text around it.
void TFocusCues::ShowSelection(QWidget* edit, bool shown) {
    QPalette palette = edit->palette();
    const QPalette standard = QApplication::palette(edit);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Highlight,
                         shown ? standard.brush(group, QPalette::Highlight) : palette.brush(group, QPalette::Base));
        palette.setBrush(group, QPalette::HighlightedText,
                         shown ? standard.brush(group, QPalette::HighlightedText) : palette.brush(group, QPalette::Text));
    }
    edit->setPalette(palette);
}

// Painted as the viewport's paint event begins, under the memo's text.
void TFocusCues::DrawFrame(QPlainTextEdit* memo, QWidget* viewport) {
    QStyleOptionFrame option;
    option.initFrom(memo);
    option.rect = viewport->rect();
    // A zero line width with focus is what TFormStyle::drawPrimitive turns into a focused frame
    // for a frameless memo.
    option.lineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QPainter painter(viewport);
    memo->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, memo);
}
