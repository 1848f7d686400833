// The file dialogs: where they open, what they offer and what they leave
// behind.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QtTest>

#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

namespace {

// The names of the columns of a file dialog's detailed list whose text does
// not fit, or that lie beyond the list's width.
QStringList CutColumns(const QTreeView* view) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    for (int column = 0; column < view->header()->count(); ++column) {
        int needed = view->header()->sectionSizeHint(column);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            needed = qMax(needed, view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width());
        const int end = view->header()->sectionViewportPosition(column) + view->columnWidth(column);
        if (column > 0 && needed > view->columnWidth(column)) cut << model->headerData(column, Qt::Horizontal).toString();
        else if (end > view->viewport()->width()) cut << model->headerData(column, Qt::Horizontal).toString();
    }
    return cut;
}

// The names selected in a file dialog's list, once it lists its folder.
QStringList SelectedOnceListed(QWidget* dialog) {
    const auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList names;
    const bool selected = QTest::qWaitFor([list, &names] {
        names.clear();
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) names << row.data().toString();
        return !names.isEmpty();
    });
    if (!selected) names << QStringLiteral("nothing selected");
    return names;
}

// Where a file dialog opens at first: the user's documents folder, or the
// home folder where the system names none that exists.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath());
}

}  // namespace

void WindowTest::dialogsOpenWhereTheirFileIs() {
    // None of the three is made before it is needed.
    QVERIFY(mainWindow->findChildren<QFileDialog*>().isEmpty());
    const auto menus = folder->path() / "menus";
    const auto sounds = folder->path() / "sounds";
    std::filesystem::create_directories(menus);
    std::filesystem::create_directories(sounds);
    for (const char* name : {"opening_plugin.rco", "other.rco"}) WriteAll(menus / name, Pattern(33000, 1));

    // The first time, with only a bare name and no file in the other box, in
    // the user's documents folder (the home folder where there is none), not
    // merely where the program started.
    ChooseOpeningFile(menus / "opening_plugin.rco");
    Seen seen = answers->Take().value(0);
    QCOMPARE(seen.folder, DocumentsFolder());
    QVERIFY(seen.folder != QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(seen.fileName, QStringLiteral("opening_plugin.rco"));
    QCOMPARE(mainWindow->findChildren<QFileDialog*>().size(), 1);

    // Then in the folder of the file chosen, with that file selected.
    QStringList selected;
    answers->Answer([&selected](QWidget* window) {
        selected = SelectedOnceListed(window);
        window->close();
    });
    Click(QStringLiteral("openOpeningButton"));
    seen = answers->Take().value(0);
    QCOMPARE(seen.name, QStringLiteral("openingFileDialog"));
    QCOMPARE(seen.folder, ToQString(menus));
    QCOMPARE(seen.fileName, QStringLiteral("opening_plugin.rco"));
    QCOMPARE(selected, QStringList{"opening_plugin.rco"});
    QCOMPARE(mainWindow->findChildren<QFileDialog*>().size(), 1);

    // The other .rco dialog opens, the first time, where the file of the
    // other box is (rcoDialogsStartBesideTheOtherFile); then where its own file is.
    const auto menuPath = sounds / "topmenu_plugin.rco";
    WriteAll(menuPath, FullMenuFile(ProfileFor(Language::English)).bytes);
    Click(QStringLiteral("englishButton"));
    LoadMenuFile(menuPath);
    seen = answers->Take().value(0);
    QCOMPARE(seen.name, QStringLiteral("menuFileDialog"));
    QCOMPARE(seen.folder, ToQString(menus));
    answers->Answer([&selected](QWidget* window) {
        selected = SelectedOnceListed(window);
        window->close();
    });
    Click(QStringLiteral("openMenuButton"));
    seen = answers->Take().value(0);
    QCOMPARE(seen.folder, ToQString(sounds));
    QCOMPARE(seen.fileName, QStringLiteral("topmenu_plugin.rco"));
    QCOMPARE(selected, QStringList{"topmenu_plugin.rco"});
    QCOMPARE(mainWindow->findChildren<QFileDialog*>().size(), 2);

    // The insertion's dialog opens where the opening file is, as long as no
    // file has been chosen in it; then where that file is.
    const auto InsertionDialogFolder = [this] {
        answers->Cancel();
        Click(QStringLiteral("insertButton"));
        const Seen insertion = answers->Take().value(0);
        return insertion.name + " " + insertion.folder;
    };
    QCOMPARE(InsertionDialogFolder(), "soundFileDialog " + ToQString(menus));
    ChooseOpeningFile(folder->path() / "opening_plugin.rco");
    answers->Take();
    QCOMPARE(InsertionDialogFolder(), "soundFileDialog " + ToQString(folder->path()));
    answers->ChooseFile(ToQString(sounds / "missing.vag"));
    answers->PressOk();  // it cannot be opened
    Click(QStringLiteral("insertButton"));
    QCOMPARE(answers->Take().size(), 2);
    ChooseOpeningFile(menus / "opening_plugin.rco");
    answers->Take();
    QCOMPARE(InsertionDialogFolder(), "soundFileDialog " + ToQString(sounds));

    // Large enough that sizes in KiB and the dates show whole, side by side.
    QStringList cut{"not looked at"};
    answers->Answer([&cut](QWidget* window) {
        const auto* view = window->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view && view->isVisible());
        const bool fits = QTest::qWaitFor([view, &cut] {
            cut = CutColumns(view);
            return view->model()->rowCount(view->rootIndex()) > 0 && cut.isEmpty();
        });
        if (!fits) cut << "rows: " + QString::number(view->model()->rowCount(view->rootIndex()));
        window->close();
    });
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
    QCOMPARE(cut, QStringList());
}

// A .rco dialog opens the first time in the folder of the file chosen in the
// other box: both files of the console usually lie side by side. Once it has
// opened, it opens where it was last, wherever the other file goes.
void WindowTest::rcoDialogsStartBesideTheOtherFile_data() {
    QTest::addColumn<QString>("first");   // the button whose file is chosen first
    QTest::addColumn<QString>("second");  // the other box's button
    QTest::addColumn<QString>("dialog");  // the other box's dialog
    QTest::newRow("menu file first") << "openMenuButton" << "openOpeningButton" << "openingFileDialog";
    QTest::newRow("opening file first") << "openOpeningButton" << "openMenuButton" << "menuFileDialog";
}

void WindowTest::rcoDialogsStartBesideTheOtherFile() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, dialog);
    const auto firmware = folder->path() / "firmware";
    const auto elsewhere = folder->path() / "elsewhere";
    std::filesystem::create_directories(firmware);
    std::filesystem::create_directories(elsewhere);
    Click(QStringLiteral("englishButton"));
    const auto chooseFirst = [&](const std::filesystem::path& in) {
        const char* name = first == "openMenuButton" ? "topmenu_plugin.rco" : "opening_plugin.rco";
        WriteAll(in / name, first == "openMenuButton" ? FullMenuFile(ProfileFor(Language::English)).bytes : OpeningFile(7));
        answers->ChooseFile(ToQString(in / name));
        Click(first);
        QCOMPARE(answers->Take().size(), 1);
    };
    const auto openSecond = [&] {
        answers->Cancel();
        Click(second);
        const Seen seen = answers->Take().value(0);
        return seen.name + " " + seen.folder;
    };
    chooseFirst(firmware);
    QCOMPARE(openSecond(), dialog + " " + ToQString(firmware));
    chooseFirst(elsewhere);
    QCOMPARE(openSecond(), dialog + " " + ToQString(firmware));
}

// Both .rco dialogs offer the file's own name first, then every .rco file
// (a renamed copy, such as one kept aside before a patch), then all files.
void WindowTest::rcoDialogsShowRenamedCopies_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("copy");          // the renamed copy chosen
    QTest::addColumn<QStringList>("rcoFiles");  // listed under "RCO files"
    QTest::newRow("menu file") << "openMenuButton" << "topmenu_plugin (backup).rco"
                               << QStringList{"opening_plugin (old).rco", "opening_plugin.rco",
                                              "topmenu_plugin (backup).rco"};
    QTest::newRow("opening file") << "openOpeningButton" << "opening_plugin (old).rco"
                                  << QStringList{"opening_plugin (old).rco", "topmenu_plugin (backup).rco",
                                                 "topmenu_plugin.rco"};
}

void WindowTest::rcoDialogsShowRenamedCopies() {
    QFETCH(QString, button);
    QFETCH(QString, copy);
    QFETCH(QStringList, rcoFiles);
    const bool menu = button == "openMenuButton";
    const MenuFixture menuFile = FullMenuFile(ProfileFor(Language::English));
    const auto copies = folder->path() / "copies";
    std::filesystem::create_directories(copies);
    WriteAll(copies / "topmenu_plugin (backup).rco", menuFile.bytes);
    WriteAll(copies / "opening_plugin (old).rco", OpeningFile(8));
    WriteAll(copies / "notes.txt", Pattern(10, 9));
    // The other box's file, which the dialog opens beside at first.
    Click(QStringLiteral("englishButton"));
    if (menu) {
        WriteAll(copies / "opening_plugin.rco", OpeningFile(10));
        ChooseOpeningFile(copies / "opening_plugin.rco");
    } else {
        WriteAll(copies / "topmenu_plugin.rco", menuFile.bytes);
        LoadMenuFile(copies / "topmenu_plugin.rco");
    }
    QCOMPARE(answers->Take().size(), 1);

    QStringList filters, listed;
    int filterAtFirst = -1;
    const QString chosen = ToQString(copies / copy.toStdU16String());
    answers->Answer([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        auto* types = window->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!dialog || !types || !list) {
            window->close();
            return;
        }
        filters = dialog->nameFilters();
        filterAtFirst = types->currentIndex();
        const auto names = [list] {
            QStringList shown;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
            shown.sort();
            return shown;
        };
        // The next filter, by the keyboard as a user picks it.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        if (QTest::qWaitFor([&] { return names().size() >= 3; })) listed = names();
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    Click(button);
    QCOMPARE(answers->Take().size(), 1);
    const QString name = menu ? "topmenu_plugin.rco" : "opening_plugin.rco";
    QCOMPARE(filters, (QStringList{name + " (" + name + ")", "RCO files (*.rco)", "All (*)"}));
    QCOMPARE(filterAtFirst, 0);
    QCOMPARE(listed, rcoFiles);
    // The copy chosen is the box's file: a menu file loads its captions.
    QCOMPARE(Control<QLineEdit>(QString::fromLatin1(menu ? "menuPathField" : "openingPathField"))->text(), chosen);
    if (menu) QCOMPARE(CaptionEdit(1)->text(), QString::fromLatin1(menuFile.texts[0]));
}

// The list of completions for a typed name closes with its dialog: left on
// screen, it would take the next click anywhere only to close itself.
void WindowTest::noPopupStaysAfterADialogCloses() {
    const auto openingPath = *folder / "opening_plugin.rco";
    WriteAll(openingPath, Pattern(startsound::OpeningFileSize, 3));
    ChooseOpeningFile(*folder / "other.rco");  // the dialog now shows the folder
    answers->Take();

    answers->TypePartOfNameAndPressEnter(QStringLiteral("open"));
    Click(QStringLiteral("openOpeningButton"));
    QCOMPARE(answers->Take().size(), 1);
    QVERIFY(answers->CompletionListShown());
    QCOMPARE(Control<QLineEdit>(QStringLiteral("openingPathField"))->text(), ToQString(*folder / "open"));
    QTest::qWait(50);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || window == mainWindow, window->metaObject()->className());

    // The next click reaches its control.
    Click(QStringLiteral("germanButton"));
    QVERIFY(Control<QRadioButton>(QStringLiteral("germanButton"))->isChecked());
}
