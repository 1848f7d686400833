// The Progress log's text edit: a long path wraps after a folder separator,
// and what is copied from it is the text as logged.
#pragma once

#include <QPlainTextEdit>

class TProgressLog : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

    // The text as the log shows it: a zero-width space after each / and \,
    // where a line may break, as it may at a space. Without it a path is one
    // word, and a line breaks inside a name ("ope" / "ning_plugin.rco").
    static QString Breakable(const QString& text);
    // The text as logged: without those zero-width spaces.
    static QString AsLogged(QString text);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};
