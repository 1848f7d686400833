#include "app/RestoreDialog.h"

#include "app/WrappedRowDelegate.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The row an item shows, counted from 0; headings have none.
constexpr int RowRole = Qt::UserRole;

}  // namespace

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
    backupList->setHeaderLabels({tr("When"), tr("Size"), tr("File"), tr("Came from"), tr("What it holds")});
    backupList->setRootIsDecorated(false);
    backupList->setAlternatingRowColors(true);  // rows of several lines told apart
    backupList->setAllColumnsShowFocus(true);
    backupList->setSelectionMode(QAbstractItemView::SingleSelection);
    backupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        if (n == 0 || row.group != rows[n - 1].group) AddHeading(row.group);
        auto* item = new QTreeWidgetItem(backupList, {row.time, row.size, row.file, row.from, row.holds});
        item->setData(0, RowRole, static_cast<int>(n));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignTop);
        for (int column : {0, 2, 3, 4}) item->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
        item->setToolTip(2, row.filePath);
    }
    for (int column = 0; column < 4; ++column) backupList->resizeColumnToContents(column);
    // A long folder wraps rather than squeeze what the copies hold.
    backupList->setColumnWidth(3, std::min(backupList->columnWidth(3), fontMetrics().averageCharWidth() * 28));
    // What a copy holds is shown whole, over as many lines as it takes; the
    // columns before it keep the widths of their texts on one line.
    backupList->setItemDelegate(new TWrappedRowDelegate(backupList));
    backupList->header()->setStretchLastSection(true);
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
    if (QTreeWidgetItem* item = ItemOfRow(preselected))
        backupList->setCurrentItem(item);
    else if (QTreeWidgetItem* first = ItemOfRow(0))
        backupList->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    UpdateRestoreButton();
    backupList->setFocus();
    resize(960, 420);
}

void TRestoreDialog::AddHeading(const QString& text) {
    auto* heading = new QTreeWidgetItem(backupList, {text});
    // Not a row to pick: clicks and the arrow keys pass over it.
    heading->setFlags(Qt::NoItemFlags);
    heading->setFirstColumnSpanned(true);
    QFont font = heading->font(0);
    font.setBold(true);
    heading->setFont(0, font);
    // Drawn in the text's own colour, not greyed as a disabled row would be.
    heading->setForeground(0, backupList->palette().brush(QPalette::Active, QPalette::Text));
}

QTreeWidgetItem* TRestoreDialog::ItemOfRow(int row) const {
    if (row < 0) return nullptr;
    for (int n = 0; n < backupList->topLevelItemCount(); ++n)
        if (QTreeWidgetItem* item = backupList->topLevelItem(n); item->data(0, RowRole).toInt() == row && item->flags())
            return item;
    return nullptr;
}

int TRestoreDialog::Execute() { return exec() == QDialog::Accepted ? SelectedRow() : -1; }

int TRestoreDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = backupList->selectedItems();
    return selected.isEmpty() || !selected.front()->flags() ? -1 : selected.front()->data(0, RowRole).toInt();
}

void TRestoreDialog::UpdateRestoreButton() {
    const bool selected = SelectedRow() >= 0;
    restoreButton->setEnabled(selected);
    restoreButton->setDefault(selected);
}
