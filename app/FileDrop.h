// A box of the window that takes a file dropped on it, as its "..." button
// would take the file chosen in its dialog.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QWidget;

// Watches the box and every control in it that takes drops of its own (an
// edit would take the file's name as text). A drag of one local file is
// offered while the box is enabled and accepts(path) says yes; a drop runs
// chosen(path) once the drop has ended, so that the boxes it shows do not
// hold up the program the file came from.
class TFileDrop : public QObject {
public:
    TFileDrop(QWidget* box, std::function<bool(const QString&)> accepts, std::function<void(const QString&)> chosen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QString&)> accepts_;
    std::function<void(const QString&)> chosen_;
};

// The one local file that the drop carries; empty for anything else.
QString DroppedFile(const class QMimeData* data);
