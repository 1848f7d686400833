// The list of backups to pick one from: each with the time its file last
// held it, its size, the file it would be written over, where it came from
// and what it holds.
// Made when "Restore from Backup..." needs it, never at start-up.
#pragma once

#include <vector>

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

class TRestoreDialog : public QDialog {
    Q_OBJECT

public:
    struct Row {
        QString time;      // "2026-12-13 14:05:09", with " (2)" for a second copy of one second
        QString size;      // "254344 bytes"
        QString file;      // the name of the file it would be written over
        QString filePath;  // and its path, as a tooltip
        QString from;      // "this file", a folder, "other folder: ...", "origin unknown"
        QString holds;     // what it holds, in words
    };

    // intro: a line above the list. The row preselected is selected and
    // current; with -1 none is selected, and the first row is current.
    TRestoreDialog(QWidget* parent, const QString& intro, const std::vector<Row>& rows, int preselected);

    // Runs the dialog; the row picked (counted from 0), or -1 when cancelled.
    int Execute();

private:
    int SelectedRow() const;
    // Restore works, and Enter presses it, only while a row is selected.
    void UpdateRestoreButton();

    QTreeWidget* backupList;
    QPushButton* restoreButton;
    QPushButton* cancelButton;
};
