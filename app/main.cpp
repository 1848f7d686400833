// Start-up: the window toolkit, the application title, the main window and
// its event loop. Nothing is kept between runs.
#include <QApplication>

#include "app/Application.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[]) {
    // Before QApplication takes Qt's own arguments out of argv.
    const bool styleChosenByUser = StyleChosenByUser(argc, argv);
    QApplication application(argc, argv);
    SetUpApplication(styleChosenByUser);
    MainWindow window;
    window.show();
    return application.exec();
}
