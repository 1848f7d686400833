// Answers to the modal windows that the main window opens (its file dialogs,
// the message box, the error box, the list of backups and a conversion's
// progress dialog), given from inside their own event loops, as a user would
// give them.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <utility>

namespace testsupport {

// The path as the window shows it. On Windows from the wide string, which
// also holds a name with an unpaired surrogate.
inline QString ToQString(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QString::fromStdU16String(path.u16string());
#endif
}

// What the test saw of a modal window before it answered it.
struct Seen {
    QString kind;  // "dialog", "box", "progress" or the class of anything else
    QString name, text, title, fileName;
    QString folder;  // the folder a file dialog shows
    QStringList filters;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString defaultButton;                 // a box's or a list dialog's button that Enter presses
    Qt::TextFormat format = Qt::AutoText;  // how a box shows its text
    // A dialog with a list (the list of backups): its rows, each one's column
    // texts, the row selected (-1: none), and its enabled buttons.
    QList<QStringList> rows;
    int selectedRow = -1;
    QStringList enabledButtons;
};

// Answers the modal windows that the window opens, in order, from inside their
// own event loops. A modal window that no answer was queued for is closed and
// reported, so that a test fails instead of hanging; so is a box that would
// read its text as rich text.
class Answers : public QObject {
public:
    Answers() {
        connect(&timer_, &QTimer::timeout, this, &Answers::Poll);
        timer_.start(5);
    }

    void ChooseFile(const QString& path) {
        queue_.push_back([path](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog) return window->close(), void();
            // As if typed into the name field, which takes a full path too. A
            // user typing there drops the file the dialog had selected; without
            // the focus there, the dialog would keep it and answer with both.
            for (auto* view : dialog->findChildren<QAbstractItemView*>())
                if (view->selectionModel()) view->selectionModel()->clearSelection();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(dialog)->accept();  // as the Open button does
        });
    }
    // Types the start of a name into the name field key by key, once the
    // dialog lists its folder, so that the list of completions opens; then
    // presses Enter there, as a user who takes the typed name would.
    void TypePartOfNameAndPressEnter(const QString& start) {
        queue_.push_back([this, start](QWidget* window) {
            auto* field = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!field || !list) return window->close(), void();
            if (!QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; }))
                return window->close(), void();
            field->selectAll();
            QTest::keyClicks(field, start);
            completionListShown_ = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            QWidget* popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup : field, Qt::Key_Return);
        });
    }
    // Any other answer: the function looks at the window and closes it.
    void Answer(std::function<void(QWidget*)> answer) { queue_.push_back(std::move(answer)); }
    bool CompletionListShown() const { return completionListShown_; }
    void Cancel() {
        queue_.push_back([](QWidget* window) { window->close(); });
    }
    // In a dialog with a list: clicks row (none when -1), then the button of
    // that caption.
    void PickRow(int row, const QString& button) {
        queue_.push_back([row, button](QWidget* window) {
            auto* list = window->findChild<QTreeWidget*>();
            QPushButton* pressed = ButtonCaptioned(window, button);
            if (!list || !pressed || row >= list->topLevelItemCount()) return window->close(), void();
            if (row >= 0) {
                const QRect place = list->visualItemRect(list->topLevelItem(row));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
            }
            QTest::mouseClick(pressed, Qt::LeftButton);
            if (window->isVisible()) window->close();  // a disabled button: closed all the same, and seen
        });
    }
    // Keys as a user presses them in the dialog, each to the widget with the
    // focus; the dialog is closed should they leave it open. A button's
    // mnemonic (Alt+Y) clicks it a moment later, as it shows the click.
    void PressKeys(const QList<QKeyCombination>& keys) {
        queue_.push_back([keys](QWidget* window) {
            // Its shortcuts work only while it is the active window. On a loaded
            // machine the window a box closed before may be activated after this
            // one showed: then it is brought to the front, as a user's click would.
            static_cast<void>(QTest::qWaitFor(
                [window] {
                    if (QApplication::activeWindow() != window) window->activateWindow();
                    return QApplication::activeWindow() == window;
                },
                10000));
            for (const QKeyCombination key : keys) {
                if (!window->isVisible()) break;
                QWidget* target = window->focusWidget() ? window->focusWidget() : window;
                QTest::keyClick(target, key.key(), key.keyboardModifiers());
            }
            // A mnemonic's click lands through the event loop: on a loaded machine
            // that can take a while, and the wait ends as soon as it has.
            if (window->isVisible())
                static_cast<void>(QTest::qWaitFor([window] { return !window->isVisible(); }, 10000));
            if (window->isVisible()) window->close();
        });
    }
    void PressOk() { Press(QMessageBox::Ok); }
    void PressYes() { Press(QMessageBox::Yes); }
    void PressNo() { Press(QMessageBox::No); }
    void PressCancel() { Press(QMessageBox::Cancel); }
    // The key as a user presses it in the box: Enter or Escape.
    void PressKey(Qt::Key key) {
        queue_.push_back([key](QWidget* window) { QTest::keyClick(window, key); });
    }

    // A conversion's progress dialog shows only when the conversion takes
    // longer than half a second, which a test cannot rely on: one that no
    // answer was queued for is let be. These answer the next one that shows:
    // the function looks at it, then clicks its Cancel button, as a user would.
    void CancelProgress(std::function<void(QProgressDialog*)> first = {}) {
        progressQueue_.push_back([first](QProgressDialog* dialog) {
            if (first) first(dialog);
            auto* cancel = dialog->findChild<QPushButton*>();
            if (!cancel) return dialog->close(), void();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
    }
    // Any other answer to the next progress dialog.
    void AnswerProgress(std::function<void(QProgressDialog*)> answer) { progressQueue_.push_back(std::move(answer)); }

    // Every modal window seen so far, and forgets them.
    QList<Seen> Take() { return std::exchange(seen_, {}); }
    int Count() const { return static_cast<int>(seen_.size()); }
    int Pending() const { return static_cast<int>(queue_.size() + progressQueue_.size()); }
    QStringList Unexpected() const { return unexpected_; }

private:
    void Press(QMessageBox::StandardButton button) {
        queue_.push_back([button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->button(button)) return window->close(), void();
            box->button(button)->click();
        });
    }

    void Poll() {
        // An answer that waits runs the event loop, and with it this timer.
        if (answering_) return;
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible()) return;
        if (auto* progress = qobject_cast<QProgressDialog*>(window)) {
            if (progressQueue_.empty()) return;
            seen_.append(Describe(window));
            const auto answer = std::move(progressQueue_.front());
            progressQueue_.pop_front();
            answering_ = true;
            answer(progress);
            answering_ = false;
            return;
        }
        const Seen seen = Describe(window);
        seen_.append(seen);
        // A path may hold "<b>" or "&": every box shows its text as it is.
        if (seen.kind == QLatin1String("box") && seen.format != Qt::PlainText)
            unexpected_.append(QStringLiteral("box not in plain text: ") + seen.text);
        if (queue_.empty()) {
            unexpected_.append(seen.kind + " " + seen.name + " " + seen.text);
            window->close();
            return;
        }
        const auto answer = std::move(queue_.front());
        queue_.pop_front();
        answering_ = true;
        answer(window);
        answering_ = false;
        GiveBackActivation(window);
    }

    // The offscreen platform has no window manager to activate the main window
    // again when its dialog closes; do as one would, unless another box is up.
    static void GiveBackActivation(QWidget* closed) {
        QWidget* parent = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
        if (!parent) return;
        QTimer::singleShot(0, parent, [parent] {
            if (!QApplication::activeModalWidget()) parent->activateWindow();
        });
    }

    static QPushButton* ButtonCaptioned(QWidget* window, const QString& caption) {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text().remove(u'&') == caption) return button;
        return nullptr;
    }

    static Seen Describe(QWidget* window) {
        Seen seen;
        seen.kind = QString::fromLatin1(window->metaObject()->className());
        seen.name = window->objectName();
        seen.title = window->windowTitle();
        if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
            seen.kind = QStringLiteral("dialog");
            seen.filters = dialog->nameFilters();
            seen.fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            seen.fileMode = dialog->fileMode();
            seen.folder = QDir::toNativeSeparators(dialog->directory().absolutePath());
        } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.kind = QStringLiteral("box");
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = static_cast<int>(box->buttons().size());
            if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text().remove(u'&');
            seen.format = box->textFormat();
        } else if (auto* progress = qobject_cast<QProgressDialog*>(window)) {
            seen.kind = QStringLiteral("progress");
            seen.text = progress->labelText();
        } else if (auto* list = window->findChild<QTreeWidget*>()) {
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                QStringList columns;
                for (int column = 0; column < list->columnCount(); ++column)
                    columns << list->topLevelItem(row)->text(column);
                seen.rows << columns;
                if (list->topLevelItem(row)->isSelected()) seen.selectedRow = row;
            }
            if (auto* label = window->findChild<QLabel*>()) seen.text = label->text();
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->isDefault()) seen.defaultButton = button->text().remove(u'&');
                if (button->isEnabled()) seen.enabledButtons << button->text().remove(u'&');
            }
        }
        return seen;
    }

    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> queue_;
    std::deque<std::function<void(QProgressDialog*)>> progressQueue_;
    QList<Seen> seen_;
    QStringList unexpected_;
    bool answering_ = false;
    bool completionListShown_ = false;
};

}  // namespace testsupport
