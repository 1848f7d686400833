#include "app/ProgressLog.h"

#include <QMimeData>
#include <QTextDocumentFragment>

namespace {

constexpr char16_t BreakOpportunity = u'\u200B';  // ZERO WIDTH SPACE

}  // namespace

QString TProgressLog::Breakable(const QString& text) {
    QString shown;
    shown.reserve(text.size() + text.size() / 8);
    for (QChar character : text) {
        shown += character;
        if (character == u'/' || character == u'\\') shown += QChar(BreakOpportunity);
    }
    return shown;
}

QString TProgressLog::AsLogged(QString text) { return text.remove(QChar(BreakOpportunity)); }

// Plain text only: a path pasted elsewhere must be the path.
QMimeData* TProgressLog::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(AsLogged(textCursor().selection().toPlainText()));
    return data;
}
