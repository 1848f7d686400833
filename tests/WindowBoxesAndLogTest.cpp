// What the window says: its boxes, its error box and its progress log.
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "app/MessageBoxes.h"
#include "app/ProgressLog.h"
#include "menutext/LanguageProfile.h"
#include "menutext/MenuFile.h"
#include "WindowTest.h"

using namespace testsupport;
using menutext::Language;
using menutext::ProfileFor;

// Every box shows its text as it is: a folder named "<b>flash0</b>" shows with
// its tags (the answers fail any box that is not plain text).
void WindowTest::boxesShowPlainText() {
#ifdef Q_OS_WIN
    QSKIP("Windows names cannot hold the < and > of markup");
#endif
    const auto dir = folder->path() / "<b>flash0</b> & more";  // "/" makes two folders here
    std::filesystem::create_directories(dir);
    const auto path = dir / "topmenu_plugin.rco";
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    Seen box = answers->Take().value(1);
    QCOMPARE(box.format, Qt::PlainText);
    QVERIFY2(box.text.startsWith("Cannot open \"" + ToQString(path)), qPrintable(box.text));

    WriteAll(path, FullMenuFile(ProfileFor(Language::English)).bytes);
    LoadMenuFile(path);
    answers->Take();
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    box = answers->Take().value(0);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.text, ToQString(path) + " patched!");
}

#ifdef Q_OS_WIN
// A Windows name is any string of UTF-16 units: NTFS takes one with an
// unpaired surrogate, which no UTF-8 can hold. Chosen in a dialog, it reaches
// the file layer whole. (Wine keeps names in UTF-8 on the Linux file system
// and cannot make such a file: the file layer's own error for that very path
// shows that it got there.)
void WindowTest::nameWithAnUnpairedSurrogate() {
    const auto path = *folder / std::filesystem::path(std::wstring{L'm', wchar_t{0xD800}, L'.', L'r', L'c', L'o'});
    QVERIFY(ToQString(path).contains(QChar(0xD800)));
    std::string openError;
    try {
        menutext::LoadMenuFile(path, ProfileFor(Language::English), [](int, const std::string&) {});
    } catch (const fileio::FileError& error) {
        openError = error.what();
    }
    QVERIFY(openError.find("m\xEF\xBF\xBD.rco") != std::string::npos);

    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(path));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(path));
    const Seen box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QString::fromUtf8(openError) + ".");
}
#endif

void WindowTest::errorsEndInTheErrorBoxAndTheWindowGoesOn() {
    // A load of a file that is not there: the path is shown, and there is
    // nothing to patch.
    const auto missing = *folder / "topmenu_plugin.rco";
    std::string openError;
    try {
        menutext::LoadMenuFile(missing, ProfileFor(Language::English), [](int, const std::string&) {});
    } catch (const std::exception& error) {
        openError = error.what();
    }
    QVERIFY(!openError.empty());
    Click(QStringLiteral("englishButton"));
    answers->ChooseFile(ToQString(missing));
    answers->PressOk();
    Click(QStringLiteral("openMenuButton"));
    Seen box = answers->Take().value(1);
    QCOMPARE(box.kind, QStringLiteral("box"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Quirnel"));
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.text, QString::fromUtf8(openError) + ".");
    QCOMPARE(Control<QLineEdit>(QStringLiteral("menuPathField"))->text(), ToQString(missing));
    QVERIFY(!Control(QStringLiteral("patchButton"))->isEnabled());

    // The window goes on: the same file, once it exists, loads.
    const MenuFixture fixture = FullMenuFile(ProfileFor(Language::English));
    WriteAll(missing, fixture.bytes);
    LoadMenuFile(missing);
    answers->Take();
    QCOMPARE(CaptionEdit(20)->text(), QString::fromLatin1(fixture.texts[19]));

    // A write that fails in the middle of an insertion: the lines so far stay in
    // the log, the error box follows.
    const auto openingPath = *folder / "opening_plugin.rco";
    const auto soundPath = *folder / "new.vag";
    WriteAll(openingPath, OpeningFile(6));
    WriteAll(soundPath, VagSound(100, 7));
    ChooseOpeningFile(openingPath);
    answers->Take();
    {
        // The write of the padding, once both files are read and kept.
        fileio::SetFaultHook([&](const fileio::OperationInfo& info) {
            return info.operation == fileio::Operation::Write && info.path == soundPath ? fileio::Fault::Fail
                                                                                         : fileio::Fault::None;
        });
        answers->ChooseFile(ToQString(soundPath));
        answers->PressOk();
        Click(QStringLiteral("insertButton"));
        fileio::SetFaultHook(nullptr);
    }
    box = answers->Take().value(1);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith("Cannot write") && box.text.endsWith("."), qPrintable(box.text));
    QCOMPARE(LogLines().size(), 4);
    QCOMPARE(LogLines().last(), QStringLiteral("Padding begins..."));

    // A character the file cannot hold never gets into an edit by typing; set
    // by other means, it stops the patch before anything is written.
    CaptionEdit(1)->setText(QStringLiteral("\u20AC"));
    answers->PressOk();
    Click(QStringLiteral("patchButton"));
    box = answers->Take().value(0);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Nothing was written: the text in Misc caption 1 has a character outside ISO 8859-1."));
    QVERIFY(ReadAll(missing) == fixture.bytes);
}

void WindowTest::errorBoxText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letter") << "Cannot open" << "Cannot open.";
    QTest::newRow("digit") << "limit 4" << "limit 4.";
    QTest::newRow("slash 0x2F") << "in /tmp/" << "in /tmp/.";
    QTest::newRow("period") << "Done." << "Done.";
    QTest::newRow("blank") << "Done " << "Done ";
    QTest::newRow("hyphen 0x2D") << "Done -" << "Done -";
    QTest::newRow("parenthesis 0x29") << "(in use)" << "(in use)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Fehler \xC3\xA4") << QString::fromUtf8("Fehler \xC3\xA4.");
}

void WindowTest::errorBoxText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(text), shown);
}

void WindowTest::progressLogWrapsAndShowsItsNewestLine() {
    const auto deep = folder->path() / std::string(120, 'd');
    std::filesystem::create_directory(deep);
    const auto openingPath = deep / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(8));
    ChooseOpeningFile(openingPath);
    answers->Take();
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    const auto endInView = [log] {
        QTextCursor end(log->document());
        end.movePosition(QTextCursor::End);
        return log->viewport()->rect().contains(log->cursorRect(end));
    };

    for (int run = 0; run < 3; ++run) {
        Click(QStringLiteral("extractButton"));
        QVERIFY(endInView());
    }
    QCOMPARE(LogLines().size(), 9);
    QVERIFY(log->document()->firstBlock().layout()->lineCount() > 1);  // the long path wraps
    QVERIFY(!log->horizontalScrollBar()->isVisible());
    QVERIFY(!log->verticalScrollBar()->isVisible());
    QVERIFY(log->verticalScrollBar()->value() > 0);

    // Also when the user has scrolled back to the first lines.
    log->verticalScrollBar()->setValue(0);
    QVERIFY(!endInView());
    Click(QStringLiteral("extractButton"));
    QVERIFY(endInView());
}

// A path longer than a line of the log breaks after a folder separator (or a
// hyphen), never inside a name; what is copied from it is the text as logged.
void WindowTest::progressLogBreaksPathsAfterSeparators() {
    auto deep = folder->path();
    for (const char* name : {"first_folder_name", "second_folder_name", "third_folder_name", "fourth_folder"})
        deep /= name;
    std::filesystem::create_directories(deep);
    const auto openingPath = deep / "opening_plugin.rco";
    WriteAll(openingPath, OpeningFile(8));
    ChooseOpeningFile(openingPath);
    answers->Take();
    Click(QStringLiteral("extractButton"));
    auto* log = Control<QPlainTextEdit>(QStringLiteral("progressLog"));
    QVERIFY(LogLines().join(u'\n').contains(ToQString(deep)));

    int breaks = 0;
    for (QTextBlock block = log->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (int n = 1; n < block.layout()->lineCount(); ++n) {
            const int start = block.layout()->lineAt(n).textStart();
            const QChar before = text[start - 1];
            QVERIFY2(before == u' ' || before == QChar(0x200B) || before == u'-',
                     qPrintable(TProgressLog::AsLogged(text.left(start)) + " / " + TProgressLog::AsLogged(text.mid(start))));
            ++breaks;
        }
    }
    QVERIFY(breaks > 0);

    log->selectAll();
    log->copy();
    QCOMPARE(QApplication::clipboard()->text(), LogLines().join(u'\n'));
}
