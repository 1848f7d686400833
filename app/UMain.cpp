#include "app/UMain.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QValidator>

#include "app/PrivateRegistry.h"
#if QUIRNEL_SOUND
#include "app/SoundFile.h"
#include "app/SoundPanel.h"
#endif
#include "fileio/File.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"

TForm1* Form1 = nullptr;

namespace {

// The controls reach this far; the window's outer size at start is larger
// where the platform's frame allows it.
constexpr QSize ControlsSize(641, 657);
constexpr QPoint WindowPosition(143, 9);
constexpr QSize WindowSize(655, 688);

// On Windows through the wide string, which holds every name NTFS allows, an
// unpaired surrogate included; libstdc++ would convert a UTF-16 string through
// UTF-8, which has no room for one.
std::filesystem::path ToPath(const QString& text) {
#ifdef Q_OS_WIN
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdU16String());
#endif
}

// The menu file stores the values 1 to 255 of ISO 8859-1; 0 would end the string.
bool IsMenuCharacter(QChar character) { return character.unicode() >= 1 && character.unicode() <= 0xFF; }

// The edit's text as the file's 8-bit characters. The edits let no other
// character in; should one get there all the same, nothing is written.
std::string MenuBytes(const TMenuEdit* edit) {
    const QString text = edit->text();
    for (QChar character : text)
        if (!IsMenuCharacter(character))
            throw std::runtime_error("Nothing was written: the text in " + edit->accessibleName().toStdString() +
                                     " has a character outside ISO 8859-1");
    return text.toLatin1().toStdString();
}

QString EditionName(const menutext::LanguageProfile& profile) {
    return profile.language == menutext::Language::German ? QStringLiteral("German") : QStringLiteral("English");
}

// "slot 5", "slots 3, 5 and 19", "all twenty slots".
QString SlotsText(const std::vector<int>& numbersOfSlots) {
    if (numbersOfSlots.size() == menutext::SlotCount) return QStringLiteral("all twenty slots");
    QStringList numbers;
    for (int slot : numbersOfSlots) numbers << QString::number(slot);
    if (numbers.size() == 1) return QStringLiteral("slot ") + numbers.front();
    const QString last = numbers.takeLast();
    return QStringLiteral("slots ") + numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The path is not a file of the edition: why, in a sentence of its own.
QString NotOfTheEdition(const QString& path, const menutext::LanguageProfile& profile,
                        const std::vector<int>& slotsNotFitting) {
    return path + QStringLiteral(" is not a topmenu_plugin.rco of the ") + EditionName(profile) +
           QStringLiteral(" edition: the texts of ") + SlotsText(slotsNotFitting) +
           QStringLiteral(" do not fill their places as that edition's texts do.");
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, Form1);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

QRadioButton* NewLanguageButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Like a label, never narrower than its caption needs: a wider face than
    // "MS Sans Serif" (Wine's Tahoma) would clip it.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const int room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    const int needed = button->fontMetrics().horizontalAdvance(button->text());
    if (needed > room) button->resize(geometry.width() + needed - room, geometry.height());
    // Not a tab stop while none is checked; from then on Qt makes the checked
    // button of the group its one tab stop, as Windows does.
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

// A label is as wide as its text, and never narrower than given, so that a
// wider fallback font does not clip it.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry.adjusted(0, 0, qMax(0, label->sizeHint().width() - geometry.width()), 0));
    return label;
}

QLineEdit* NewPathField(QWidget* parent, const char* name, const char* text, const QRect& geometry) {
    auto* field = new QLineEdit(QString::fromLatin1(text), parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(geometry);
    field->setReadOnly(true);
    field->setFrame(false);
    return field;
}

QToolButton* NewFlatButton(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Windows' own gap between a radio button's circle and its label; Qt's wider
// one would clip "German" at its 57 pixels.
class FormStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_RadioButtonLabelSpacing) return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // The window's edits have no border, and with it the style's sign of the
    // focus would be gone: the focused one draws the frame that the style
    // gives a focused edit.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == PE_PanelLineEdit && panel && panel->lineWidth == 0 && (panel->state & State_HasFocus) &&
            IsBorderlessEdit(widget)) {
            QStyleOptionFrame framed = *panel;
            framed.lineWidth = pixelMetric(PM_DefaultFrameWidth, option, widget);
            QProxyStyle::drawPrimitive(element, &framed, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // A line edit without a frame of its own, not the inner edit of a spin
    // box or combo box, or a memo without a frame.
    static bool IsBorderlessEdit(const QWidget* widget) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            return !edit->hasFrame() && !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) &&
                   !qobject_cast<const QComboBox*>(edit->parentWidget());
        if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) return memo->frameShape() == QFrame::NoFrame;
        return false;
    }
};

// Where the focus is among the borderless edits: the focused one is framed
// (FormStyle) and shows its selection; the others hide theirs, and keep it
// for when the focus comes back.
class FocusCues : public QObject {
public:
    using QObject::QObject;

    void Watch(QLineEdit* edit) {
        edit->installEventFilter(this);
        ShowSelection(edit, edit->hasFocus());
    }
    // A memo draws on its viewport, which gets the frame before its text.
    void Watch(QPlainTextEdit* memo) {
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
        ShowSelection(memo, memo->hasFocus());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            ShowSelection(widget, event->type() == QEvent::FocusIn);
            if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) memo->viewport()->update();
        } else if (event->type() == QEvent::Paint) {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(widget->parentWidget()); memo && memo->hasFocus())
                DrawFrame(memo, widget);
        }
        return false;
    }

private:
    // Unfocused, the selection takes the colours of the text around it.
    static void ShowSelection(QWidget* edit, bool shown) {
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
    static void DrawFrame(QPlainTextEdit* memo, QWidget* viewport) {
        QStyleOptionFrame option;
        option.initFrom(memo);
        option.rect = viewport->rect();
        option.lineWidth = 0;
        option.state |= QStyle::State_Sunken;
        QPainter painter(viewport);
        memo->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, memo);
    }
};

// Bounds what the user types or pastes into a menu edit. It compares each
// change with the text before it, so a text longer than the limit that is
// already there can shrink but not grow.
class MenuTextValidator : public QValidator {
public:
    explicit MenuTextValidator(TMenuEdit* edit) : QValidator(edit), edit_(edit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }

    State validate(QString& input, int&) const override {
        // Only what the user adds is judged. The program's own texts come with
        // an empty undo history (setText clears it), and an undo only brings
        // back an earlier text; a refusal there would not be undone, and
        // QLineEdit would then stop reverting the user's next refused change.
        if (!edit_->isUndoAvailable() || edit_->isRedoAvailable()) return Acceptable;
        for (QChar character : input)
            if (!IsMenuCharacter(character)) return Invalid;
        if (input.size() > edit_->Limit() && input.size() >= before_.size()) return Invalid;
        return Acceptable;
    }

private:
    TMenuEdit* edit_;
    QString before_;
};

}  // namespace

void SetUpApplication() {
    // The application name, not the display name: Qt would append a display
    // name to the window's caption on Linux.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    SetApplicationStyle();
    KeepNoSettings();
}

void KeepNoSettings() {
    static const QTemporaryDir folder;
    if (!folder.isValid()) return;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder.path());
}

void SetApplicationStyle() {
    // The controls' places and sizes were laid out for Windows, where group box
    // captions sit on the frame line. Qt's "Windows" style draws them so on any
    // platform; on Windows the native style does, named so that it is also the
    // style on Qt's offscreen platform, where the tests run.
#ifdef Q_OS_WIN
    QStyle* base = QStyleFactory::create(QStringLiteral("windowsvista"));
#else
    QStyle* base = QStyleFactory::create(QStringLiteral("Windows"));
#endif
    QApplication::setStyle(new FormStyle(base));
}

void ShowMessage(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

void ShowWarning(const QString& text) { ShowBox(QMessageBox::Warning, text); }

bool AskYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, Form1);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowErrorBox(const QString& text) { ShowBox(QMessageBox::Critical, ErrorBoxText(text)); }

QString ErrorBoxText(const QString& text) {
    if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
    return text;
}

namespace {

bool qtDialogForTests = false;

// Columns of the dialog's detailed list: name, size, type, date modified.
constexpr int FileColumnCount = 4;

// Qt gives the detailed list's columns fixed widths made for short texts
// ("128.88 GB"), which cut sizes in KiB and the local date and time. The
// columns after the name take the width of what they show.
void FitFileColumns(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    for (int column = 1; column < FileColumnCount; ++column)
        view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// Qt's dialog selects the offered file in its list only when the folder has
// been read already; a folder it still reads gets the file selected once it
// has been read, unless the user has chosen or typed something else by then.
void SelectOfferedFileOnceListed(QFileDialog* dialog) {
    auto* model = dialog->findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!model || !list || !name) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [dialog, model, list, name](const QString& folder) {
        const QString typed = name->text();
        if (!dialog->isVisible() || QDir(folder) != dialog->directory() || list->selectionModel()->hasSelection() ||
            typed.isEmpty() || typed.contains(u'/') || typed.contains(QDir::separator()))
            return;
        const QModelIndex offered = model->index(QDir(folder).filePath(typed));
        if (!offered.isValid() || offered.parent() != list->rootIndex()) return;
        list->selectionModel()->select(offered, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->scrollTo(offered);
    });
}

// A popup of the dialog, such as the list of completions for a typed name,
// would stay on screen over the window when Enter closes the dialog, and take
// the next click there only to close itself.
void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace

TOpenDialog::TOpenDialog(const QString& name, const QStringList& filters, const QString& fileName, QWidget* parent)
    : QObject(parent), owner_(parent), filters_(filters), fileName_(fileName), startFolder_(QDir::currentPath()) {
    setObjectName(name);
}

// The dialog window goes with it, also before its parent window does. Qt's
// dialog stores its folders as it is destroyed (TPrivateRegistryScope).
TOpenDialog::~TOpenDialog() {
    const TPrivateRegistryScope privateRegistry;
    delete dialog_;
}

void TOpenDialog::UseQtDialogForTests(bool use) { qtDialogForTests = use; }

QFileDialog* TOpenDialog::Dialog() {
    if (dialog_) return dialog_;
    // Qt's dialog reads the folders of earlier runs as it is made, and again
    // as it makes its widgets (TPrivateRegistryScope).
    const TPrivateRegistryScope privateRegistry;
    // Where a dialog made at start-up would open, not where another one was last.
    dialog_ = new QFileDialog(owner_, QString(), startFolder_);
    dialog_->setObjectName(objectName());
#ifdef Q_OS_WIN
    // Windows' own dialog, as its users know it.
    dialog_->setOption(QFileDialog::DontUseNativeDialog, qtDialogForTests);
#else
    // Qt's own dialog elsewhere: the same on every desktop, and answerable by the tests.
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
#endif
    dialog_->setOption(QFileDialog::HideNameFilterDetails);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setNameFilters(filters_);
    FitFileColumns(dialog_);
    SelectOfferedFileOnceListed(dialog_);
    // Wide enough for the name, size, type and date columns side by side.
    dialog_->resize(dialog_->sizeHint().expandedTo(QSize(760, 460)));
    return dialog_;
}

bool TOpenDialog::Execute() {
    QFileDialog* dialog = Dialog();
    if (!fileName_.isEmpty()) {
        // A bare name, as at first, is offered in the folder the dialog shows.
        const QFileInfo remembered(fileName_);
        const QString folder =
            remembered.fileName() == fileName_ ? dialog->directory().absolutePath() : remembered.absolutePath();
        dialog->setDirectory(folder);
        dialog->selectFile(QDir(folder).filePath(remembered.fileName()));
    }
    const int result = dialog->exec();
    ClosePopups();
    if (result != QDialog::Accepted) return false;
    const QString chosen = dialog->selectedFiles().value(0);
    if (chosen.isEmpty()) return false;
    fileName_ = QDir::toNativeSeparators(chosen);
    return true;
}

TMenuEdit::TMenuEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setValidator(new MenuTextValidator(this));
    SetLimit(1);
}

// Alt with a letter asks for a button, also while that button is disabled;
// Qt would then type the letter, into a text that is written to the console.
void TMenuEdit::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers().testFlag(Qt::AltModifier) && !event->modifiers().testFlag(Qt::ControlModifier);
    if (alt && !event->text().isEmpty() && event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TMenuEdit::SetLimit(int limit) {
    limit_ = limit;
    setToolTip(limit == 1 ? tr("Up to 1 character") : tr("Up to %1 characters").arg(limit));
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    setWindowTitle(QString::fromLatin1(MainWindowCaption));
    // Up to 64 pixels: Qt decodes every size it is given before the window
    // shows, and the desktop's larger icons come from the installed theme
    // (and on Windows from the executable's own icon).
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addFile(QStringLiteral(":/icons/quirnel-%1.png").arg(size));
    setWindowIcon(icon);

#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap face: drawn at a size it has no
    // bitmaps for (always under Wine, and on screens scaled past 100 %) it
    // loses its thinnest strokes, the capital I first. "Microsoft Sans Serif"
    // is its outline version, with its widths, on every Windows. Wine has
    // none; its own Tahoma draws every letter (Wine draws the capital I of
    // Liberation Sans and Arial's other stand-ins at 11 pixels as nothing).
    QFont font(QStringList{"Microsoft Sans Serif", "Tahoma"});
#else
    // "MS Sans Serif" is Windows' own, and asking for it elsewhere costs a
    // search for a substitute at start-up. These faces have about its width,
    // so that no caption is clipped at the controls' fixed sizes.
    QFont font(QStringList{"Liberation Sans", "Arial", "Helvetica"});
#endif
    font.setPixelSize(11);
    setFont(font);

    // The controls keep their places; in a window smaller than they are, they
    // scroll together.
    client = new QWidget;
    client->setFixedSize(ControlsSize);
    scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidget(client);
    setCentralWidget(scrollArea);

    GroupBox1 = NewGroupBox(client, "GroupBox1", "Select Language: ", {8, 8, 313, 41});
    rEnglish = NewLanguageButton(GroupBox1, "rEnglish", "English", {8, 16, 57, 17});
    rGerman = NewLanguageButton(GroupBox1, "rGerman", "German", {80, 16, 57, 17});
    // Offered, but there is no profile for these two editions.
    rFrench = NewLanguageButton(GroupBox1, "rFrench", "Portuguese", {152, 16, 73, 17});
    rSpanish = NewLanguageButton(GroupBox1, "rSpanish", "Spanish", {248, 16, 57, 17});
    rFrench->setEnabled(false);
    rSpanish->setEnabled(false);

    gbTopmenu = NewGroupBox(client, "gbTopmenu", "Edit topmenu_plugin.rco: ", {8, 56, 313, 601});
    lTopMenuPath = NewLabel(gbTopmenu, "lTopMenuPath", "Path:", {8, 20, 25, 13});
    ETM = NewPathField(gbTopmenu, "ETM", "<SELECT A FILE FIRST>", {40, 16, 241, 17});
    lTopMenuPath->setBuddy(ETM);
    SpeedButton1 = NewFlatButton(gbTopmenu, "SpeedButton1", "...", {280, 16, 23, 17});
    SpeedButton1->setEnabled(false);
    GroupBox2 = NewGroupBox(gbTopmenu, "GroupBox2", "Misc: ", {8, 40, 297, 84});
    GroupBox3 = NewGroupBox(gbTopmenu, "GroupBox3", "Main Menu: ", {8, 126, 297, 129});
    GroupBox4 = NewGroupBox(gbTopmenu, "GroupBox4", "Settings Menu: ", {8, 256, 297, 238});
    GroupBox5 = NewGroupBox(gbTopmenu, "GroupBox5", "Game Menu: ", {8, 496, 297, 62});
    for (const menutext::MenuSlot& slot : menutext::MenuSlots()) {
        QGroupBox* group = nullptr;
        for (QGroupBox* box : {GroupBox2, GroupBox3, GroupBox4, GroupBox5})
            if (box->title() == QLatin1String(slot.group)) group = box;
        auto* edit = new TMenuEdit(group);
        edit->setObjectName(QStringLiteral("Edit%1").arg(slot.number));
        edit->setGeometry(8, 14 + 22 * (slot.positionInGroup - 1), 281, 21);
        // The edits have no labels on screen: a screen reader says where each one sits.
        edit->setAccessibleName(QLatin1String(slot.group) + QString::number(slot.positionInGroup));
        Edits[slot.number - 1] = edit;
    }
    SpeedButton2 = NewFlatButton(gbTopmenu, "SpeedButton2", "&Patch File", {8, 560, 297, 33});
    SpeedButton2->setEnabled(false);

    GroupBox6 = NewGroupBox(client, "GroupBox6", "Edit Coldboot Startup Sound: ", {328, 8, 313, 305});
    Label1 = NewLabel(GroupBox6, "Label1", "Select opening_plugin.rco:", {8, 24, 126, 13});
    eOpening = NewPathField(GroupBox6, "eOpening", "<SELECT THE FILE FIRST>", {8, 40, 273, 17});
    Label1->setBuddy(eOpening);
    SpeedButton3 = NewFlatButton(GroupBox6, "SpeedButton3", "...", {280, 40, 23, 17});
    GroupBox7 = NewGroupBox(GroupBox6, "GroupBox7", "Progress: ", {8, 64, 297, 177});
    Prog = new QPlainTextEdit(GroupBox7);
    Prog->setObjectName(QStringLiteral("Prog"));
    Prog->setAccessibleName(tr("Progress"));
    Prog->setGeometry(8, 16, 281, 153);
    Prog->setReadOnly(true);
    Prog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Prog->setFrameShape(QFrame::NoFrame);
    Prog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Prog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette logPalette = Prog->palette();
    logPalette.setColor(QPalette::Base, logPalette.color(QPalette::Midlight));
    Prog->setPalette(logPalette);
    SpeedButton4 = NewFlatButton(GroupBox6, "SpeedButton4", "&Extract the Audio", {8, 248, 297, 22});
    SpeedButton4->setEnabled(false);
    SpeedButton5 = NewFlatButton(GroupBox6, "SpeedButton5", "&Insert new Audio", {8, 272, 297, 22});
    SpeedButton5->setEnabled(false);
#if QUIRNEL_SOUND
    gbSound = new TSoundPanel(client);
    gbSound->setGeometry(328, 320, 313, 337);
#endif

    // "*" rather than "*.*", which outside Windows would hide names without a dot.
    const QString allFiles = tr("All (*)");
    OpenDialog1 = new TOpenDialog(QStringLiteral("OpenDialog1"),
                                  {QStringLiteral("topmenu_plugin.rco (topmenu_plugin.rco)")},
                                  QStringLiteral("topmenu_plugin.rco"), this);
    OpenDialog2 = new TOpenDialog(QStringLiteral("OpenDialog2"),
                                  {QStringLiteral("opening_plugin.rco (opening_plugin.rco)"), allFiles},
                                  QStringLiteral("opening_plugin.rco"), this);
#if QUIRNEL_SOUND
    OpenDialog3 = new TOpenDialog(QStringLiteral("OpenDialog3"),
                                  {tr("VAG (*.vag)"), QString::fromLatin1(SoundFilesFilter), allFiles}, QString(), this);
#else
    OpenDialog3 = new TOpenDialog(QStringLiteral("OpenDialog3"), {tr("VAG (*.vag)"), allFiles}, QString(), this);
#endif

    for (QRadioButton* button : {rEnglish, rGerman}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) RunHandler(&TForm1::rEnglishClick);
        });
        button->installEventFilter(this);
    }
    ConnectClick(SpeedButton1, &TForm1::SpeedButton1Click);
    ConnectClick(SpeedButton2, &TForm1::SpeedButton2Click);
    ConnectClick(SpeedButton3, &TForm1::SpeedButton3Click);
    ConnectClick(SpeedButton4, &TForm1::SpeedButton4Click);
    ConnectClick(SpeedButton5, &TForm1::SpeedButton5Click);

    // Alt with the underlined letter is the buttons' own shortcut; Qt matches
    // it only without Shift, and the letter counts in either case.
    for (Qt::Key letter : {Qt::Key_P, Qt::Key_E, Qt::Key_I}) {
        QToolButton* button = ButtonForLetter(letter);
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | letter), button);
        connect(shortcut, &QShortcut::activated, button, [button] { button->animateClick(); });
    }

    auto* focusCues = new FocusCues(this);
    for (QLineEdit* edit : {ETM, eOpening}) focusCues->Watch(edit);
    for (TMenuEdit* edit : Edits) focusCues->Watch(edit);
    focusCues->Watch(Prog);

    move(WindowPosition);
    resize(WindowSize);
    ETM->setFocus();
}

TForm1::~TForm1() { Form1 = nullptr; }

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    // The outer size counts the frame, where the platform tells it by now; the
    // controls must still fit, so that no scroll bar shows at start.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize((WindowSize - frame).expandedTo(ControlsSize));
}

// While a language button has the focus, the underlined letters work without Alt.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == rEnglish || watched == rGerman)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QToolButton* button = ButtonForLetter(key->key());
        if ((key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && button && button->isEnabled()) {
            button->animateClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QToolButton* TForm1::ButtonForLetter(int key) const {
    switch (key) {
        case Qt::Key_P: return SpeedButton2;
        case Qt::Key_E: return SpeedButton4;
        case Qt::Key_I: return SpeedButton5;
        default: return nullptr;
    }
}

void TForm1::ConnectClick(QToolButton* button, void (TForm1::*handler)()) {
    connect(button, &QToolButton::clicked, this, [this, handler] { RunHandler(handler); });
}

// Qt's event loop cannot carry an exception: whatever a handler does not
// handle itself ends it here, in the error box, and the window goes on.
void TForm1::RunHandler(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(tr("Unknown error"));
    }
}

// A CR LF inside the text makes two lines of the log.
void TForm1::AppendLog(const QString& text) {
    Prog->appendPlainText(text);
    // The log has no scroll bar, so it shows its newest line itself.
    QTextCursor end = Prog->textCursor();
    end.movePosition(QTextCursor::End);
    Prog->setTextCursor(end);
    Prog->ensureCursorVisible();
}

void TForm1::rEnglishClick() {
    SpeedButton1->setEnabled(true);
    menutext::Language language;
    if (rEnglish->isChecked())
        language = menutext::Language::English;
    else if (rGerman->isChecked())
        language = menutext::Language::German;
    else
        return;
    // The edits keep their texts, also one longer than its new limit.
    const auto limits = menutext::SelectProfile(ActiveProfile, language);
    for (int n = 0; n < menutext::SlotCount; ++n) Edits[n]->SetLimit(limits[n]);
    // Texts loaded under one edition never go to the other edition's places:
    // the patch waits for the file to be loaded again.
    if (loadedMenu_ && loadedMenu_->profile != ActiveProfile) {
        loadedMenu_.reset();
        SpeedButton2->setEnabled(false);
    }
}

void TForm1::SpeedButton1Click() {
    if (!OpenDialog1->Execute()) return;
    const QString path = OpenDialog1->FileName();
    ETM->setText(path);
    // Only a file loaded whole can be patched: until then no texts of an
    // earlier file, nor the part of this one read so far, can be written.
    loadedMenu_.reset();
    SpeedButton2->setEnabled(false);
    const menutext::MenuFit fit =
        menutext::LoadMenuFile(ToPath(path), *ActiveProfile, [this](int slot, const std::string& text) {
            Edits[slot - 1]->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        });
    loadedMenu_ = LoadedMenu{path, ActiveProfile, fit.slotsNotFitting};
    SpeedButton2->setEnabled(true);
    // Ready to edit; on the language button a letter typed next would patch or extract.
    Edits[0]->setFocus();
    if (fit.Fits()) return;
    const QString other = EditionName(menutext::OtherProfile(*ActiveProfile));
    ShowWarning(NotOfTheEdition(path, *ActiveProfile, fit.slotsNotFitting) + QStringLiteral("\n\n") +
                (fit.otherEditionFits ? QStringLiteral("It is one of the %1 edition: choose \"%1\" and load it again.")
                                      : QStringLiteral("It is not one of the %1 edition either."))
                    .arg(other));
}

void TForm1::SpeedButton2Click() {
    if (!loadedMenu_) return;  // the button is disabled then
    const LoadedMenu loaded = *loadedMenu_;
    if (!loaded.slotsNotFitting.empty() &&
        !AskYesNo(NotOfTheEdition(loaded.path, *loaded.profile, loaded.slotsNotFitting) +
                  QStringLiteral(" A patch writes all twenty texts at the %1 edition's places, over what is there.\n\n"
                                 "Patch it all the same?")
                      .arg(EditionName(*loaded.profile))))
        return;
    std::array<std::string, menutext::SlotCount> texts;
    std::array<int, menutext::SlotCount> limits;
    for (int n = 0; n < menutext::SlotCount; ++n) {
        texts[n] = MenuBytes(Edits[n]);
        limits[n] = Edits[n]->Limit();
    }
    menutext::PatchMenuFile(ToPath(loaded.path), *loaded.profile, texts, limits);
    ShowMessage(loaded.path + QStringLiteral(" patched!"));
}

void TForm1::SpeedButton3Click() {
    if (!OpenDialog2->Execute()) return;
    eOpening->setText(OpenDialog2->FileName());
    SpeedButton4->setEnabled(true);
    SpeedButton5->setEnabled(true);
#if QUIRNEL_SOUND
    gbSound->ShowSoundOf(ToPath(eOpening->text()));
#endif
}

void TForm1::SpeedButton4Click() {
    const std::filesystem::path opening = ToPath(eOpening->text());
    if (!fileio::FileExists(opening)) {
        AppendLog(QStringLiteral("Nothing was extracted: there is no file ") + eOpening->text());
        return;
    }
    const auto log = [this](const std::string& line) { AppendLog(QString::fromUtf8(line)); };
    if (startsound::ExtractStartupSound(opening, log) == startsound::ExtractOutcome::ReadFailed)
        ShowMessage(QStringLiteral("ReadError (File in use?)"));
}

void TForm1::SpeedButton5Click() {
    if (!OpenDialog3->Execute()) return;
    const QString openingText = eOpening->text();
    const std::filesystem::path opening = ToPath(openingText), chosen = ToPath(OpenDialog3->FileName());
#if QUIRNEL_SOUND
    // The panel shows what the file holds afterwards, also when the insertion
    // failed part way.
    struct ShowSoundAfter {
        TSoundPanel* panel;
        const std::filesystem::path& opening;
        ~ShowSoundAfter() { panel->ShowSoundOf(opening); }
    } showSoundAfter{gbSound, opening};
#endif
    const auto log = [this](const std::string& line) { AppendLog(QString::fromUtf8(line)); };
    // Asked before either file changes.
    const auto confirm = [&openingText](const startsound::OpeningCheck& check) {
        return AskYesNo(openingText + QStringLiteral(" is not an opening_plugin.rco as expected: ") +
                        QString::fromUtf8(startsound::Describe(check)) +
                        QStringLiteral(".\n\nWrite the new sound over both copies all the same?"));
    };
#if QUIRNEL_SOUND
    if (IsSoundFileToConvert(chosen)) {
        InsertSoundFile(opening, chosen, log, confirm);
        return;
    }
#endif
    startsound::InsertStartupSound(opening, chosen, log, confirm);
}
