#include <QApplication>
#include <QLabel>

// Placeholder until the main window exists: proves the program builds and starts.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quillory is being built"));
    label.setWindowTitle(QStringLiteral("Quillory  ver 1.0"));
    label.resize(392, 423);
    label.show();
    return app.exec();
}
