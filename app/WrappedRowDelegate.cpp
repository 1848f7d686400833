/*
 * Makes each row of a tree as tall as its text wrapped at its column's width: the constructor
 * turns on word wrap and rows of differing heights and lays the rows out again whenever a header
 * section is resized, while sizeHint measures the text inside a rectangle of that width.
 */
#include "app/WrappedRowDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

TWrappedRowDelegate::TWrappedRowDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree(tree) {
    tree->setWordWrap(true);
    tree->setTextElideMode(Qt::ElideNone);
    tree->setUniformRowHeights(false);
    connect(tree->header(), &QHeaderView::sectionResized, tree, [tree] { tree->doItemsLayout(); });
}

QSize TWrappedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem wrapped = option;
    initStyleOption(&wrapped, index);
    // The style wraps the text only within a rectangle of the column's width.
    const bool spanned = tree->isFirstColumnSpanned(index.row(), index.parent());
    // A height of 65536 leaves the height free, so only the width limits the text; a row spanned
    // across the tree uses the viewport's width.
    wrapped.rect = QRect(0, 0, spanned ? tree->viewport()->width() : tree->columnWidth(index.column()), 1 << 16);
    wrapped.features |= QStyleOptionViewItem::WrapText;
    const QStyle* style = tree->style() ? tree->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &wrapped, QSize(), tree);
}
