#include "app/RestoreDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TRestoreDialog::TRestoreDialog(QWidget* parent, const QString& intro, const std::vector<Row>& rows, int preselected)
    : QDialog(parent) {
    setObjectName(QStringLiteral("RestoreDialog"));
    setWindowTitle(tr("Restore from Backup"));
    auto* introLabel = new QLabel(intro);
    introLabel->setObjectName(QStringLiteral("introLabel"));
    introLabel->setTextFormat(Qt::PlainText);  // a path may hold "<" and "&"
    introLabel->setWordWrap(true);

    backupList = new QTreeWidget;
    backupList->setObjectName(QStringLiteral("backupList"));
    backupList->setAccessibleName(tr("Backups"));
    backupList->setHeaderLabels({tr("Date and time"), tr("Size"), tr("File"), tr("Came from"), tr("What it holds")});
    backupList->setRootIsDecorated(false);
    backupList->setUniformRowHeights(true);
    backupList->setAllColumnsShowFocus(true);
    backupList->setSelectionMode(QAbstractItemView::SingleSelection);
    backupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(backupList, {row.time, row.size, row.file, row.from, row.holds});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(2, row.filePath);
        item->setToolTip(3, row.from);
        item->setToolTip(4, row.holds);
    }
    for (int column = 0; column < 4; ++column) backupList->resizeColumnToContents(column);
    introLabel->setBuddy(backupList);

    auto* buttons = new QDialogButtonBox;
    restoreButton = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Enter in the list presses the default button, and only that one.
    for (QPushButton* button : {restoreButton, cancelButton}) button->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(backupList, &QTreeWidget::itemSelectionChanged, this, &TRestoreDialog::UpdateRestoreButton);
    connect(backupList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow() >= 0) accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introLabel);
    layout->addWidget(backupList, 1);
    layout->addWidget(buttons);
    if (QTreeWidgetItem* item = backupList->topLevelItem(preselected))
        backupList->setCurrentItem(item);
    else if (QTreeWidgetItem* first = backupList->topLevelItem(0))
        backupList->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    UpdateRestoreButton();
    backupList->setFocus();
    resize(860, 340);
}

int TRestoreDialog::Execute() { return exec() == QDialog::Accepted ? SelectedRow() : -1; }

int TRestoreDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = backupList->selectedItems();
    return selected.isEmpty() ? -1 : backupList->indexOfTopLevelItem(selected.front());
}

void TRestoreDialog::UpdateRestoreButton() {
    const bool selected = SelectedRow() >= 0;
    restoreButton->setEnabled(selected);
    restoreButton->setDefault(selected);
}
