#include <QApplication>
#include <QLabel>

// A placeholder window until the application shell lands.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label("Vimlo");
    label.setAlignment(Qt::AlignCenter);
    label.resize(400, 300);
    label.show();
    return app.exec();
}
