// Tolmer: the help browser of the HTML source formatter. One copy runs per user: a second
// start wakes the first and ends. It reads no command line.

#include <QApplication>
#include <iostream>

#include "components/program_icon.h"
#include "helpbrowser/browser_window.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornic Help"));
    // Every window of the program, message boxes without a parent included.
    QApplication::setWindowIcon(components::ProgramIcon(QStringLiteral("tolmer")));

    platform::SingleInstance instance("Tolmer");
    switch (instance.Acquire()) {
        case platform::SingleInstance::Role::Second:
            return 0;
        case platform::SingleInstance::Role::Failed:
            // Help is still worth showing; only the wake-up of a later start is lost.
            std::cerr << "Tolmer: " << instance.Error() << "\n";
            break;
        case platform::SingleInstance::Role::First:
            break;
    }

    helpbrowser::BrowserSetup setup;
    setup.ProgramDir = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
    helpbrowser::TFormBrowser form(std::move(setup));
    instance.SetWakeHandler([&form] { form.Guarded([&form] { form.Wake(); }); });
    form.show();
    return QApplication::exec();
}
