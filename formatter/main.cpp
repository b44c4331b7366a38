// vornichtml: the HTML source formatter.

#include <QApplication>
#include <filesystem>
#include <iostream>

#include "engine/engine_data.h"
#include "formatter/main_window.h"
#include "formatter/unattended_run.h"
#include "platform/global_atom.h"

namespace {

// The folder of the program file (links resolved), where its data files lie.
std::string ProgramFolder(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(fs::path(argv0 != nullptr ? argv0 : ""), ec);
    return exe.parent_path().string();
}

int RunWindow(int argc, char** argv) {
    // The program's atom, named after its title; it keeps no second start from running.
    const std::string title = engine::Data().ProgramTitle;
    platform::GlobalAtomTable atoms = platform::GlobalAtomTable::Session();
    platform::Atom atom = atoms.Find(title);
    if (atom == 0) atom = atoms.Add(title);

    // No application display name: the platform would append it to every window's caption.
    QApplication app(argc, argv);

    formatter::StartOptions options;
    options.arguments = QApplication::arguments().mid(1);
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
    // An unattended run needs no window and no display.
    if (formatter::AsksUnattended(arguments))
        return formatter::RunUnattended(ProgramFolder(argv[0]), arguments, std::cerr);
    // Without a display the window could not start; nobody could answer it anyway.
    if (!formatter::DisplayAvailable()) {
        std::cerr << formatter::NoDisplayMessage() << std::endl;
        return formatter::kExitRefused;
    }
    return RunWindow(argc, argv);
}
