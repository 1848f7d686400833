/*
 * Builds the window's menu bar, a File menu and a Help menu, with each entry created through
 * NewAction so it gets an object name and, where given, a shortcut. StandFor ties an action to a
 * tool button. A TEnabledMirror, owned by the action, watches the button's enabled and tooltip
 * changes and copies them onto the action. Triggering the action is passed on as a click of the
 * button, so the button's own handlers do the work. Quit closes the window.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// Follows a button's enabled state on the action that stands for it; while
// disabled, the action carries the button's tooltip, which says why.
class TEnabledMirror : public QObject {
public:
    // The mirror is the action's child, so it is deleted with the action; the first Follow copies
    // the button's state as it is now, since the filter only sees later changes.
    TEnabledMirror(QAction* action, QToolButton* button) : QObject(action), action_(action), button_(button) {
        button->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only these two changes can alter what the action shows; returning false lets the button
        // handle every event as usual.
        if (watched == button_ && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ToolTipChange))
            Follow();
        return false;
    }

private:
    // An enabled entry has no tooltip: its text says what it does.
    void Follow() {
        action_->setEnabled(button_->isEnabled());
        action_->setToolTip(button_->isEnabled() ? QString() : button_->toolTip());
    }

    QAction* action_;
    QToolButton* button_;
};

// The default, empty key sequence leaves an entry with no shortcut.
QAction* NewAction(QMenu* menu, const char* name, const QString& text, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

}  // namespace

TMainMenu::TMainMenu(QMainWindow* window) : QObject(window) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    mFile = bar->addMenu(tr("&File"));
    mFile->setObjectName(QStringLiteral("mFile"));
    // A disabled entry says why, as its button's tooltip does.
    mFile->setToolTipsVisible(true);
    aOpenMenuFile = NewAction(mFile, "aOpenMenuFile", tr("&Open topmenu_plugin.rco..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    aPatchFile = NewAction(mFile, "aPatchFile", tr("&Patch File"));
    mFile->addSeparator();
    aOpenOpeningFile = NewAction(mFile, "aOpenOpeningFile", tr("Open opening_plugin.&rco..."),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    aExtractAudio = NewAction(mFile, "aExtractAudio", tr("&Extract the Audio"));
    aInsertAudio = NewAction(mFile, "aInsertAudio", tr("&Insert new Audio..."));
    mFile->addSeparator();
    aRestoreFromBackup = NewAction(mFile, "aRestoreFromBackup", tr("Restore from &Backup..."));
    aShowBackupsFolder = NewAction(mFile, "aShowBackupsFolder", tr("&Show Backups Folder"));
    mFile->addSeparator();
    aQuit = NewAction(mFile, "aQuit", tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With this role Qt may move the entry into the platform's application menu instead of File.
    aQuit->setMenuRole(QAction::QuitRole);
    connect(aQuit, &QAction::triggered, window, &QWidget::close);

    mHelp = bar->addMenu(tr("&Help"));
    mHelp->setObjectName(QStringLiteral("mHelp"));
    aAbout = NewAction(mHelp, "aAbout", tr("&About Quirnel"));
    aAbout->setMenuRole(QAction::AboutRole);
}

void TMainMenu::StandFor(QAction* action, QToolButton* button) {
    // No pointer is kept: the mirror lives and dies with the action.
    new TEnabledMirror(action, button);
    // The action does no work of its own: a trigger becomes the button's click, only while the
    // button is enabled.
    connect(action, &QAction::triggered, button, [button] {
        if (button->isEnabled()) button->click();
    });
}
