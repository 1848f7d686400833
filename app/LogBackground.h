// The progress log's background: a shade off the edits' (LogBackground in
// Contrast.h), derived again whenever the palette changes, so that its text
// stays readable in a dark palette too.
#pragma once

#include <QObject>

class QPlainTextEdit;

class TLogBackground : public QObject {
public:
    explicit TLogBackground(QPlainTextEdit* log);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    QPlainTextEdit* log_;
};
