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
    introLabel->setObjectName(QStringLiteral("lIntro"));
    introLabel->setTextFormat(Qt::PlainText);  // a path may hold "<" and "&"
    introLabel->setWordWrap(true);

    lvBackups = new QTreeWidget;
    lvBackups->setObjectName(QStringLiteral("lvBackups"));
    lvBackups->setAccessibleName(tr("Backups"));
    lvBackups->setHeaderLabels({tr("Date and time"), tr("Size"), tr("File"), tr("Came from"), tr("What it holds")});
    lvBackups->setRootIsDecorated(false);
    lvBackups->setUniformRowHeights(true);
    lvBackups->setAllColumnsShowFocus(true);
    lvBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    lvBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(lvBackups, {row.time, row.size, row.file, row.from, row.holds});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(2, row.filePath);
        item->setToolTip(3, row.from);
        item->setToolTip(4, row.holds);
    }
    for (int column = 0; column < 4; ++column) lvBackups->resizeColumnToContents(column);
    introLabel->setBuddy(lvBackups);

    auto* buttons = new QDialogButtonBox;
    bRestore = buttons->addButton(tr("&Restore"), QDialogButtonBox::AcceptRole);
    bRestore->setObjectName(QStringLiteral("bRestore"));
    bCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    // Enter in the list presses the default button, and only that one.
    for (QPushButton* button : {bRestore, bCancel}) button->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lvBackups, &QTreeWidget::itemSelectionChanged, this, &TRestoreDialog::UpdateRestoreButton);
    connect(lvBackups, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow() >= 0) accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introLabel);
    layout->addWidget(lvBackups, 1);
    layout->addWidget(buttons);
    if (QTreeWidgetItem* item = lvBackups->topLevelItem(preselected))
        lvBackups->setCurrentItem(item);
    else if (QTreeWidgetItem* first = lvBackups->topLevelItem(0))
        lvBackups->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    UpdateRestoreButton();
    lvBackups->setFocus();
    resize(860, 340);
}

int TRestoreDialog::Execute() { return exec() == QDialog::Accepted ? SelectedRow() : -1; }

int TRestoreDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = lvBackups->selectedItems();
    return selected.isEmpty() ? -1 : lvBackups->indexOfTopLevelItem(selected.front());
}

void TRestoreDialog::UpdateRestoreButton() {
    const bool selected = SelectedRow() >= 0;
    bRestore->setEnabled(selected);
    bRestore->setDefault(selected);
}
