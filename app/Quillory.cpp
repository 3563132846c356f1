#include "app/XPTheme.h"
#include "controls/QuilloryApplication.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QIcon>

int main(int argc, char *argv[])
{
    QuilloryApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillory"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/quillory.svg")));
    return QuilloryApplication::runGuarded([&app] {
        applyXPTheme();
        // The main window comes first; the help window waits hidden until "Помощь" shows it.
        TForm1 form1;
        TForm2 form2;
        form1.setHelpWindow(&form2);
        form1.show();
        return app.exec();
    });
}
