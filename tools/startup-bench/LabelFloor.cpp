// The lightest floor: the program's window size and place given to a single
// top-level QLabel, with no widget under it.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Quirnel"));
    label.resize(655, 688);
    label.move(143, 9);
    label.show();
    return application.exec();
}
