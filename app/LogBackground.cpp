#include "app/LogBackground.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>

#include "app/Contrast.h"

TLogBackground::TLogBackground(QPlainTextEdit* log) : QObject(log), log_(log) {
    Apply();
    log->installEventFilter(this);
}

bool TLogBackground::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::PaletteChange) Apply();
    return false;
}

// From the palette around the log, which its own Base no longer follows once
// set; setting the same colour again sends no event.
void TLogBackground::Apply() {
    const QPalette around = log_->parentWidget() ? log_->parentWidget()->palette() : QApplication::palette(log_);
    const QColor wanted = LogBackground(around);
    if (log_->palette().color(QPalette::Base) == wanted) return;
    QPalette palette = log_->palette();
    palette.setColor(QPalette::Base, wanted);
    log_->setPalette(palette);
}
