// Start-up: the window toolkit, the application title, the main window and
// its event loop. Nothing is kept between runs.
#include <QApplication>

#include "app/Application.h"
#include "app/UMain.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetUpApplication();
    TForm1 form;
    form.show();
    return application.exec();
}
