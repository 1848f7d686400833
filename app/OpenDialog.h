// A file-open dialog that remembers the last file chosen in it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// Opens in the folder of the file it remembers, with that file selected;
// until a file has been chosen in it, in the folder set for it (SetFolder,
// SetFirstFolder), or else in the user's documents folder, never merely
// where the program happened to start. A name of a file that does not exist
// is accepted. The dialog window is made the first time it is needed and kept
// for later, so that start-up does not pay for three of them.
class TOpenDialog : public QObject {
    Q_OBJECT

public:
    TOpenDialog(const QString& name, const QStringList& filters, const QString& fileName, QWidget* parent);
    ~TOpenDialog() override;
    // Where the dialog opens as long as no file has been chosen in it; after
    // that, it opens where that file is. Set before Execute.
    void SetFolder(const QString& folder);
    // Where the dialog opens the first time, unless a file has been chosen
    // (or dropped) before; once it has opened, it opens where it was last.
    void SetFirstFolder(const QString& folder);
    // Runs the dialog; true when a file was chosen, which is then FileName().
    bool Execute();
    QString FileName() const { return fileName_; }
    // The file chosen another way (dropped on the window): the dialog offers it next.
    void SetFileName(const QString& fileName);
    // True when one of its filters, other than one for all files, lists the name.
    bool Offers(const QString& path) const;

    // Windows has a file dialog of its own, which the program uses there; the
    // tests cannot answer it and switch to Qt's dialog, as elsewhere.
    static void UseQtDialogForTests(bool use);

private:
    QFileDialog* Dialog();

    QWidget* owner_;
    QStringList filters_;
    QString fileName_;
    QString startFolder_;  // empty: the documents folder
    bool chosen_ = false;  // a file has been chosen in it
    QPointer<QFileDialog> dialog_;
};
