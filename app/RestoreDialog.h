// The list of backups to pick one from, under a heading for each file they
// came from (or folder, or "origin unknown"): each with when it was kept, its
// size, the file it would be written over, where it came from and what it
// holds, the last wrapped in full.
// Made when "Restore from Backup..." needs it, never at start-up.
#pragma once

#include <vector>

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TRestoreDialog : public QDialog {
    Q_OBJECT

public:
    struct Row {
        QString group;     // the heading it is listed under; a new heading where it changes
        QString time;      // "kept 2026-12-13 14:05:09, again 14:20:00", and a line "first kept"
        QString size;      // "254344 bytes"
        QString file;      // the name of the file it would be written over
        QString filePath;  // and its path, as a tooltip
        QString from;      // "this file", a folder, "other folder: ...", "origin unknown"
        QString holds;     // what it holds, in words
    };

    // intro: a line above the list. The row preselected is selected and
    // current; with -1 none is selected, and the first row is current.
    // Rows count from 0, headings apart.
    TRestoreDialog(QWidget* parent, const QString& intro, const std::vector<Row>& rows, int preselected);

    // Runs the dialog; the row picked (counted from 0), or -1 when cancelled.
    int Execute();

private:
    int SelectedRow() const;
    QTreeWidgetItem* ItemOfRow(int row) const;
    void AddHeading(const QString& text);
    // Restore works, and Enter presses it, only while a row is selected.
    void UpdateRestoreButton();

    QTreeWidget* backupList;
    QPushButton* restoreButton;
    QPushButton* cancelButton;
};
