// The floor that the program's start-up is measured against: a bare Qt
// Widgets window of the program's size that shows one label.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(655, 688);
    QLabel label(QStringLiteral("Quirnel"), &window);
    label.move(8, 8);
    window.show();
    return application.exec();
}
