// Start-up: the window toolkit, the application title, the main window and
// its event loop. Nothing is kept between runs.
#include <QApplication>

#include "app/UMain.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationStyle();
    // The application name, not the display name: Qt would append a display
    // name to the window's caption on Linux.
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    TForm1 form;
    form.show();
    return application.exec();
}
