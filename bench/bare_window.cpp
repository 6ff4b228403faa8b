// The baseline of the start-up benchmark: a bare Qt Widgets program showing one window of the bar's size.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(51, 577);
    window.show();
    return app.exec();
}
