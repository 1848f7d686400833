#include "app/FileDrop.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

TFileDrop::TFileDrop(QWidget* box, std::function<bool(const QString&)> accepts, std::function<void(const QString&)> chosen)
    : QObject(box), accepts_(std::move(accepts)), chosen_(std::move(chosen)) {
    box->setAcceptDrops(true);
    box->installEventFilter(this);
    for (QWidget* control : box->findChildren<QWidget*>())
        if (control->acceptDrops()) control->installEventFilter(this);
}

bool TFileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // A disabled box takes no drop, as Qt's own controls take none
            // (the filter sees the event before the control's own checks).
            if (!static_cast<QWidget*>(watched)->isEnabled()) {
                drop->ignore();
                return true;
            }
            const QString path = DroppedFile(drop->mimeData());
            // Text goes on to the control under the mouse; files are the box's.
            if (path.isEmpty() && !drop->mimeData()->hasUrls()) return false;
            if (path.isEmpty() || !accepts_(path)) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop) QTimer::singleShot(0, this, [this, path] { chosen_(path); });
            return true;
        }
        default:
            return false;
    }
}

QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
    return QDir::toNativeSeparators(urls.front().toLocalFile());
}
