// The baseline of the start-up benchmark: a bare Qt Widgets program showing one window of the bar's outer
// size (51 x 577 pixels) that holds what the bar holds besides its pictures: two menu lines, "&Web" and
// "&About", and three captioned push buttons.

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString& caption : {QStringLiteral("&Web"), QStringLiteral("&About")}) {
        auto* row = new QMenuBar(&window);
        row->setNativeMenuBar(false);
        row->addAction(caption);
        layout->addWidget(row);
    }
    layout->addStretch(1);
    for (const QString& caption :
         {QStringLiteral("&User Icons"), QStringLiteral("&Custom Icons"), QStringLiteral("Hide Toolbar")})
        layout->addWidget(new QPushButton(caption, &window));
    window.setFixedSize(51, 577);
    window.show();
    return app.exec();
}
