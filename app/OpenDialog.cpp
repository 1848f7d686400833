#include "app/OpenDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeView>

#include "app/PrivateRegistry.h"

namespace {

bool qtDialogForTests = false;

// Columns of the dialog's detailed list: name, size, type, date modified.
constexpr int FileColumnCount = 4;

// Qt gives the detailed list's columns fixed widths made for short texts
// ("128.88 GB"), which cut sizes in KiB and the local date and time. The
// columns after the name take the width of what they show.
void FitFileColumns(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    for (int column = 1; column < FileColumnCount; ++column)
        view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// Qt's dialog selects the offered file in its list only when the folder has
// been read already; a folder it still reads gets the file selected once it
// has been read, unless the user has chosen or typed something else by then.
void SelectOfferedFileOnceListed(QFileDialog* dialog) {
    auto* model = dialog->findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!model || !list || !name) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [dialog, model, list, name](const QString& folder) {
        const QString typed = name->text();
        if (!dialog->isVisible() || QDir(folder) != dialog->directory() || list->selectionModel()->hasSelection() ||
            typed.isEmpty() || typed.contains(u'/') || typed.contains(QDir::separator()))
            return;
        const QModelIndex offered = model->index(QDir(folder).filePath(typed));
        if (!offered.isValid() || offered.parent() != list->rootIndex()) return;
        list->selectionModel()->select(offered, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->scrollTo(offered);
    });
}

// The user's documents folder; the home folder where the system names none,
// or it does not exist.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A popup of the dialog, such as the list of completions for a typed name,
// would stay on screen over the window when Enter closes the dialog, and take
// the next click there only to close itself.
void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace

TOpenDialog::TOpenDialog(const QString& name, const QStringList& filters, const QString& fileName, QWidget* parent)
    : QObject(parent), owner_(parent), filters_(filters), fileName_(fileName) {
    setObjectName(name);
}

// The dialog window goes with it, also before its parent window does. Qt's
// dialog stores its folders as it is destroyed (TPrivateRegistryScope).
TOpenDialog::~TOpenDialog() {
    const TPrivateRegistryScope privateRegistry;
    delete dialog_;
}

void TOpenDialog::UseQtDialogForTests(bool use) { qtDialogForTests = use; }

QFileDialog* TOpenDialog::Dialog() {
    if (dialog_) return dialog_;
    // Qt's dialog reads the folders of earlier runs as it is made, and again
    // as it makes its widgets (TPrivateRegistryScope).
    const TPrivateRegistryScope privateRegistry;
    // Where a dialog made at start-up would open, not where another one was
    // last. The documents folder is looked up only now: start-up does not pay for it.
    dialog_ = new QFileDialog(owner_, QString(), startFolder_.isEmpty() ? DocumentsFolder() : startFolder_);
    dialog_->setObjectName(objectName());
#ifdef Q_OS_WIN
    // Windows' own dialog, as its users know it.
    dialog_->setOption(QFileDialog::DontUseNativeDialog, qtDialogForTests);
#else
    // Qt's own dialog elsewhere: the same on every desktop, and answerable by the tests.
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
#endif
    dialog_->setOption(QFileDialog::HideNameFilterDetails);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setNameFilters(filters_);
    FitFileColumns(dialog_);
    SelectOfferedFileOnceListed(dialog_);
    // Wide enough for the name, size, type and date columns side by side.
    dialog_->resize(dialog_->sizeHint().expandedTo(QSize(760, 460)));
    return dialog_;
}

void TOpenDialog::SetFileName(const QString& fileName) {
    fileName_ = QDir::toNativeSeparators(fileName);
    chosen_ = true;
}

bool TOpenDialog::Offers(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    for (const QString& filter : filters_) {
        // "VAG (*.vag)": the patterns between the parentheses.
        const QString patterns = filter.section(u'(', -1).section(u')', 0, 0);
        for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
            if (pattern == QLatin1String("*")) continue;
            const auto expression = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
            if (expression.match(name).hasMatch()) return true;
        }
    }
    return false;
}

void TOpenDialog::SetFolder(const QString& folder) {
    if (chosen_) return;
    startFolder_ = folder;
    if (dialog_) dialog_->setDirectory(folder);
}

void TOpenDialog::SetFirstFolder(const QString& folder) {
    if (!dialog_ && !chosen_) startFolder_ = folder;
}

bool TOpenDialog::Execute() {
    QFileDialog* dialog = Dialog();
    if (!fileName_.isEmpty()) {
        // A bare name, as at first, is offered in the folder the dialog shows.
        const QFileInfo remembered(fileName_);
        const QString folder =
            remembered.fileName() == fileName_ ? dialog->directory().absolutePath() : remembered.absolutePath();
        dialog->setDirectory(folder);
        dialog->selectFile(QDir(folder).filePath(remembered.fileName()));
    }
    const int result = dialog->exec();
    ClosePopups();
    if (result != QDialog::Accepted) return false;
    const QString chosen = dialog->selectedFiles().value(0);
    if (chosen.isEmpty()) return false;
    fileName_ = QDir::toNativeSeparators(chosen);
    chosen_ = true;
    return true;
}
