// vornichtml_window: the formatter's window program, which vornichtml starts for every run
// that is not unattended.

#include <QApplication>
#include <iostream>

#include "components/program_icon.h"
#include "engine/engine_data.h"
#include "formatter/main_window.h"
#include "formatter/text_codec.h"
#include "formatter/unattended_run.h"
#include "platform/global_atom.h"

namespace {

int RunWindow(int argc, char** argv) {
    // The program's atom, named after its title; it keeps no second start from running.
    const std::string title = engine::Data().ProgramTitle;
    platform::GlobalAtomTable atoms = platform::GlobalAtomTable::Session();
    platform::Atom atom = atoms.Find(title);
    if (atom == 0) atom = atoms.Add(title);

    // No application display name: the platform would append it to every window's caption.
    QApplication app(argc, argv);
    // The installed desktop entry (vornichtml.desktop) the window belongs to: its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vornichtml"));
    // Every window of the program, message boxes without a parent included.
    QApplication::setWindowIcon(components::ProgramIcon(QStringLiteral("vornichtml")));

    formatter::StartOptions options;
    // The arguments as given (Qt's own options taken out): a file name keeps every byte.
    for (int i = 1; i < argc; ++i)
        options.arguments.append(formatter::FromFileName(argv[i]));
    options.releaseAtom = [atoms, atom, title]() mutable {
        if (atom != 0 && atoms.Find(title) != 0) atoms.Delete(atom);
    };
    formatter::TForm1 form(std::move(options));
    form.show();
    const int status = QApplication::exec();
    return form.EndRequested() ? form.ExitStatus() : status;
}

}  // namespace

int main(int argc, char** argv) {
    const formatter::Arguments arguments(argv + 1, argv + argc);
    if (formatter::AsksUnattended(arguments)) {
        return formatter::RunUnattended(formatter::ProgramFolder(argv[0]), arguments, std::cerr);
    }
    if (!formatter::DisplayAvailable()) {
        std::cerr << formatter::NoDisplayMessage() << std::endl;
        return formatter::kExitRefused;
    }
    return RunWindow(argc, argv);
}
