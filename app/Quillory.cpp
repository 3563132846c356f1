#include "app/XPTheme.h"
#include "controls/QuilloryApplication.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

QString errorKind(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// An error that escapes start-up passes no guard: it ends the program after this box.
void showStartupError(const std::exception &error)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QMessageBox::critical(nullptr, QStringLiteral("Application Error"),
                          QStringLiteral("Exception %1 in module %2.\n%3")
                              .arg(errorKind(error), program, QString::fromUtf8(error.what())));
}

int runWindows(QuilloryApplication &app)
{
    // The main window comes first; the help window waits hidden until "Помощь" shows it.
    TForm1 form1;
    TForm2 form2;
    form1.setHelpWindow(&form2);
    form1.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QuilloryApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillory"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/quillory.svg")));
    try {
        applyXPTheme();
        return runWindows(app);
    } catch (const std::exception &error) {
        showStartupError(error);
        return 1;
    }
}
