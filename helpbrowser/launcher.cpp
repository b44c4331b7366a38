/*
 * Carries out the launcher's requests through Qt: names are turned from local 8-bit bytes into
 * QStrings, addresses and media go to the desktop's default handler, sounds to the first
 * command-line player found, and programs to QProcess.
 */
#include "helpbrowser/launcher.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace helpbrowser {

namespace {

QString Q(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), qsizetype(s.size()));
}

QStringList QList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items)
        list << Q(s);
    return list;
}

bool OpenLocalFile(const std::string& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(file)));
}

}  // namespace

bool DesktopLauncher::OpenAddress(const std::string& url) {
    // TolerantMode accepts sloppy input; an address that is still invalid after that gives false
    // and never reaches the desktop.
    const QUrl address(Q(url), QUrl::TolerantMode);
    return address.isValid() && QDesktopServices::openUrl(address);
}

bool DesktopLauncher::PlaySound(const std::string& file) {
    // The players are tried in this order. One that is found but fails to start gives false; the
    // default handler is used only when none of the three is installed.
    for (const char* player : {"paplay", "pw-play", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(player);
        if (!path.isEmpty()) return QProcess::startDetached(path, {Q(file)});
    }
    return OpenLocalFile(file);
}

bool DesktopLauncher::OpenMedia(const std::string& file) {
    return OpenLocalFile(file);
}

bool DesktopLauncher::ConfirmProgramStart(const std::string& program,
                                          const std::vector<std::string>& arguments) {
    QString text = QObject::tr("This page wants to start the program\n%1").arg(Q(program));
    // The arguments are shown joined by single blanks.
    if (!arguments.empty())
        text += QObject::tr("\nwith the arguments\n%1").arg(QList(arguments).join(' '));
    text += QObject::tr("\n\nStart it?");
    // No is the default button, so only an explicit Yes allows the start.
    return QMessageBox::question(parent_, QObject::tr("Vornic HTML - Help Browser"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool DesktopLauncher::StartProgram(const std::string& program,
                                   const std::vector<std::string>& arguments) {
    return QProcess::startDetached(Q(program), QList(arguments));
}

}  // namespace helpbrowser
