// The main window: every control, the three file dialogs, and one handler per
// user action. The file work itself is done by the core; the handlers connect
// it to the controls.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "menutext/LanguageProfile.h"

class QFileDialog;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TSoundPanel;

// The application title: the caption of the message and error boxes.
inline constexpr char ApplicationTitle[] = "Quirnel";
inline constexpr char MainWindowCaption[] = "Quirnel 0.2 by Tarvid <tarvid@example.org>";

// Start-up after the QApplication is made: the application title, the style
// and the settings, as SetApplicationStyle and KeepNoSettings give them.
void SetUpApplication();
// Sets the style that the window's fixed layout was made for: Windows'
// metrics, on every platform.
void SetApplicationStyle();
// Qt's file dialog stores the folders it visited in the user's settings when
// it closes. The program keeps nothing between runs: Qt's settings files go to
// a folder of this run's own, removed when the process ends. (On Windows Qt
// keeps them in the registry, which TPrivateRegistryScope keeps apart.)
void KeepNoSettings();

// Every box shows its text as plain text: a path may hold "<" and "&".
// A modal box with the text, an OK button, no icon and the application title.
void ShowMessage(const QString& text);
// A box with a warning icon and an OK button.
void ShowWarning(const QString& text);
// A question with Yes and No, No the default: Enter and Escape answer No. True for Yes.
bool AskYesNo(const QString& text);
// The error box: the text as ErrorBoxText gives it, a stop icon, the application title.
void ShowErrorBox(const QString& text);
// An error's text with a period added, unless it is empty or already ends in a
// period, a blank or another character at or below the period's code (0x2E).
QString ErrorBoxText(const QString& text);

// A file-open dialog that remembers the last file chosen in it and opens in
// that file's folder with the file selected. A name of a file that does not
// exist is accepted. The dialog window is made the first time it is needed
// and kept for later, so that start-up does not pay for three of them.
class TOpenDialog : public QObject {
    Q_OBJECT

public:
    TOpenDialog(const QString& name, const QStringList& filters, const QString& fileName, QWidget* parent);
    ~TOpenDialog() override;
    // Runs the dialog; true when a file was chosen, which is then FileName().
    bool Execute();
    QString FileName() const { return fileName_; }

    // Windows has a file dialog of its own, which the program uses there; the
    // tests cannot answer it and switch to Qt's dialog, as elsewhere.
    static void UseQtDialogForTests(bool use);

private:
    QFileDialog* Dialog();

    QWidget* owner_;
    QStringList filters_;
    QString fileName_;
    QString startFolder_;
    QPointer<QFileDialog> dialog_;
};

// A single-line edit for one menu string. It holds ISO 8859-1 text, and its
// limit bounds only what the user types or pastes: a longer text that is
// already there (loaded from a file, or kept from the other language's
// limits) stays whole, and may shrink but not grow.
class TMenuEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMenuEdit(QWidget* parent);
    int Limit() const { return limit_; }
    void SetLimit(int limit);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int limit_ = 1;
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One handler per user action, each run through RunHandler.
    void rEnglishClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

    void RunHandler(void (TForm1::*handler)());
    void ConnectClick(QToolButton* button, void (TForm1::*handler)());
    QToolButton* ButtonForLetter(int key) const;
    void AppendLog(const QString& text);

    QScrollArea* scrollArea;
    QWidget* client;

    QGroupBox* GroupBox1;
    QRadioButton* rEnglish;
    QRadioButton* rGerman;
    QRadioButton* rFrench;
    QRadioButton* rSpanish;

    QGroupBox* gbTopmenu;
    QLabel* lTopMenuPath;
    QLineEdit* ETM;
    QToolButton* SpeedButton1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox5;
    std::array<TMenuEdit*, menutext::SlotCount> Edits;  // Edit1 to Edit20
    QToolButton* SpeedButton2;

    QGroupBox* GroupBox6;
    QLabel* Label1;
    QLineEdit* eOpening;
    QToolButton* SpeedButton3;
    QGroupBox* GroupBox7;
    QPlainTextEdit* Prog;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    TSoundPanel* gbSound = nullptr;  // none in a build without Qt Multimedia (QUIRNEL_SOUND)

    TOpenDialog* OpenDialog1;
    TOpenDialog* OpenDialog2;
    TOpenDialog* OpenDialog3;

    menutext::ActiveProfile ActiveProfile = nullptr;
    // The menu file whose load succeeded, under the edition it was loaded as:
    // the only file a patch writes to, and only at that edition's places.
    struct LoadedMenu {
        QString path;
        const menutext::LanguageProfile* profile;
        std::vector<int> slotsNotFitting;  // empty for a file of that edition
    };
    std::optional<LoadedMenu> loadedMenu_;
    bool placed_ = false;
};

// The one main window, while it exists.
extern TForm1* Form1;
