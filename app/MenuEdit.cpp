/*
 * A one-line caption editor with a character limit, and a "room left/limit" counter drawn inside
 * its right edge while it has focus. Text from outside comes in several ways: paste keys, the
 * context menu's Paste, a middle click, a drop from elsewhere, or an input method. All of it
 * passes through WithoutControls. Pastes also pass through PasteKeeping, which keeps only code
 * points 1 to 0xFF and cuts to the room left. A tooltip note then says what was changed.
 * ShowLoaded sets a file's text with trailing spaces trimmed and records it in written_.
 */
#include "app/MenuEdit.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>

#include "app/MenuTextValidator.h"

// Works on code points, so a surrogate pair is one character; "a\r\nb\tc" becomes "a b c" with
// spaced 2, since the CR before an LF is skipped and the pair gives one space.
CaptionText WithoutControls(const QString& text) {
    CaptionText caption;
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t character = characters[i];
        if (character == u'\r' && i + 1 < characters.size() && characters[i + 1] == u'\n') continue;
        if (character == u'\n' || character == u'\r' || character == u'\t') {
            caption.text += u' ';
            ++caption.spaced;
        } else if (IsControlCharacter(character)) {
            ++caption.controlsLeftOut;
        } else {
            caption.text += QString::fromUcs4(&character, 1);
        }
    }
    return caption;
}

// SetLimit(1) gives the edit a limit, counter text and tooltip before a real limit is set.
TMenuEdit::TMenuEdit(QWidget* parent) : QLineEdit(parent), roomLeft_(new QLabel(this)) {
    setFrame(false);
    setValidator(new TMenuTextValidator(this));
    roomLeft_->setObjectName(QStringLiteral("roomLeft"));
    // Clicks over the counter reach the edit beneath it.
    roomLeft_->setAttribute(Qt::WA_TransparentForMouseEvents);
    roomLeft_->setForegroundRole(QPalette::PlaceholderText);
    roomLeft_->hide();
    connect(this, &QLineEdit::textChanged, this, &TMenuEdit::ShowRoomLeft);
    SetLimit(1);
}

void TMenuEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    roomLeft_->show();
    ShowRoomLeft();
}

void TMenuEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    roomLeft_->hide();
    // Unfocused, the text uses the full width again, as the counter is hidden.
    setTextMargins(QMargins());
}

void TMenuEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    ShowRoomLeft();
}

// A text longer than the limit, kept from the file, shows how far over it is.
void TMenuEdit::ShowRoomLeft() {
    // The text is set even while hidden, so it is current when focus shows the label; limit 20
    // with 23 characters reads "-3/20".
    roomLeft_->setText(QStringLiteral("%1/%2").arg(limit_ - text().size()).arg(limit_));
    if (!roomLeft_->isVisible()) return;
    // The right text margin reserves the label's width plus a gap on each side, so typed text
    // never runs under the counter.
    const int gap = fontMetrics().averageCharWidth() / 2;
    const QSize size = roomLeft_->sizeHint();
    roomLeft_->setGeometry(width() - size.width() - gap, (height() - size.height()) / 2, size.width(), size.height());
    setTextMargins(0, 0, size.width() + 2 * gap, 0);
}

// Alt with a letter asks for a button, also while that button is disabled;
// Qt would then type the letter, into a text that is written to the console.
void TMenuEdit::keyPressEvent(QKeyEvent* event) {
    // Alt together with Ctrl is left to type, so characters entered with that combination still
    // reach the edit.
    const bool alt = event->modifiers().testFlag(Qt::AltModifier) && !event->modifiers().testFlag(Qt::ControlModifier);
    if (alt && !event->text().isEmpty() && event->text().front().isPrint()) {
        // Ignored, the key goes on to the parent widgets and no letter is inserted.
        event->ignore();
        return;
    }
    // The paste key takes the same cleaning path as every other paste instead of QLineEdit's own.
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        PasteFrom(QClipboard::Clipboard);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The menu's Paste goes the same way as Ctrl+V: its action is the one that
// Qt connects to QLineEdit::paste.
void TMenuEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu deletes itself once closed, since popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard Paste entry may be connected in either signal syntax, so both are tried; only
    // an entry whose disconnect succeeds is reconnected to the cleaning paste.
    for (QAction* action : menu->actions())
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
            disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
    menu->popup(event->globalPos());
}

// The middle button pastes the selection of X11 and Wayland.
void TMenuEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection() && !isReadOnly() &&
        rect().contains(event->position().toPoint())) {
        // The cursor moves to the clicked point first, so the selection text lands where the click
        // was.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteFrom(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Text dropped from elsewhere is pasted where it is dropped; a move within the
// edit stays Qt's.
void TMenuEdit::dropEvent(QDropEvent* event) {
    // A drag within the edit stays a move by Qt; non-text drops and a read-only edit also stay
    // Qt's.
    if (event->source() == this || !event->mimeData()->hasText() || isReadOnly()) return QLineEdit::dropEvent(event);
    // Deselecting first makes the drop insert at the point rather than replace a selection.
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    PasteKeeping(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

// What an input method commits is typed text: its line breaks and tabs
// become spaces and its other control characters are left out, as a paste's.
void TMenuEdit::inputMethodEvent(QInputMethodEvent* event) {
    const CaptionText commit = WithoutControls(event->commitString());
    // An unchanged commit goes straight to Qt; otherwise the event is rebuilt with the cleaned
    // commit, keeping preedit, attributes and replacement range, and its acceptance is copied
    // back.
    if (commit.text == event->commitString()) return QLineEdit::inputMethodEvent(event);
    QInputMethodEvent cleaned(event->preeditString(), event->attributes());
    cleaned.setCommitString(commit.text, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&cleaned);
    event->setAccepted(cleaned.isAccepted());
}

void TMenuEdit::PasteFrom(QClipboard::Mode mode) { PasteKeeping(QApplication::clipboard()->text(mode)); }

void TMenuEdit::PasteKeeping(const QString& pasted) {
    const CaptionText caption = WithoutControls(pasted);
    QString kept;
    int leftOut = 0;
    for (char32_t character : caption.text.toUcs4()) {
        // Only code points 1 to 0xFF are kept; others are counted in leftOut for the note.
        if (character >= 1 && character <= 0xFF)
            kept += QChar(static_cast<char16_t>(character));
        else
            ++leftOut;
    }
    // The selection counts as free room because insert replaces it: limit 10, text 8 with 3
    // selected gives room 5, so a 7-character paste is cut to 5.
    const int room = std::max<qsizetype>(0, limit_ - (text().size() - selectedText().size()));
    const bool cut = kept.size() > room;
    kept.truncate(room);
    // An empty result with a selection still inserts, which deletes the selection; with neither,
    // the text stays untouched.
    if (!kept.isEmpty() || hasSelectedText()) insert(kept);
    QStringList notes;
    // Each kind of change adds one line; all lines show together in one tooltip.
    if (caption.spaced > 0)
        notes << (caption.spaced == 1 ? tr("Made 1 line break or tab a space")
                                      : tr("Made %1 line breaks and tabs spaces").arg(caption.spaced));
    if (caption.controlsLeftOut > 0)
        notes << (caption.controlsLeftOut == 1
                      ? tr("Left out 1 control character")
                      : tr("Left out %1 control characters").arg(caption.controlsLeftOut));
    if (leftOut > 0)
        notes << (leftOut == 1 ? tr("Left out 1 character that the menu cannot show")
                               : tr("Left out %1 characters that the menu cannot show").arg(leftOut));
    if (cut) notes << CutNote();
    if (!notes.isEmpty()) ShowNote(notes.join(u'\n'));
}

QString TMenuEdit::CutNote() const {
    return limit_ == 1 ? tr("Cut to 1 character") : tr("Cut to %1 characters").arg(limit_);
}

void TMenuEdit::ShowCutNote() { ShowNote(CutNote()); }

void TMenuEdit::ShowNote(const QString& note) {
    // The note appears at the edit's bottom-left corner, just below it.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), note, this);
}

// A text already longer than the new limit is kept; the counter then goes negative.
void TMenuEdit::SetLimit(int limit) {
    limit_ = limit;
    ShowRoomLeft();
    const QString words = limit == 1 ? tr("Up to 1 character") : tr("Up to %1 characters").arg(limit);
    setToolTip(words);
    setAccessibleDescription(words);
}

void TMenuEdit::ShowLoaded(const QString& text) {
    // Trailing spaces are trimmed: "Game   " shows as "Game", and an all-space text becomes empty.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    setText(text.left(end));
    // written_ takes the text as shown, after the trim.
    written_ = this->text();
}
