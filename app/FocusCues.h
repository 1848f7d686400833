// Where the focus is among the borderless edits: the focused one is framed
// (TWindowStyle) and shows its selection; the others hide theirs, and keep it
// for when the focus comes back.
#pragma once

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TFocusCues : public QObject {
public:
    using QObject::QObject;

    void Watch(QLineEdit* edit);
    // A memo draws on its viewport, which gets the frame before its text.
    void Watch(QPlainTextEdit* memo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void ShowSelection(QWidget* edit, bool shown);
    static void DrawFrame(QPlainTextEdit* memo, QWidget* viewport);
};
