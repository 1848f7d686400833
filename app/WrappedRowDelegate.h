// Rows of a tree that take the height of their text wrapped at each column's
// width (a row spanned across the tree, at the tree's): Qt's own row heights
// leave wrapped text cut off after one line.
#pragma once

#include <QStyledItemDelegate>

class QTreeView;

class TWrappedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Lays tree's rows out anew whenever one of its columns changes width.
    explicit TWrappedRowDelegate(QTreeView* tree);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTreeView* tree;
};
