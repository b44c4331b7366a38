/*
 * Shell hands paths and addresses to QDesktopServices and starts programs with
 * QProcess::startDetached. RecordingShell overrides both, appending a ShellCall and answering its
 * fixed result without touching the desktop.
 */
#include "formatter/shell_facade.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace formatter {

namespace {

// "https://x", "mailto:a@b" and "file:///x" are addresses; anything else is a local path.
QUrl UrlFor(const QString& pathOrAddress) {
    const QUrl url(pathOrAddress, QUrl::StrictMode);
    // A one-letter scheme is a drive letter, so "C:\x" stays a path; a leading "/" is always a
    // path.
    if (url.isValid() && url.scheme().size() > 1 && !pathOrAddress.startsWith(u'/')) return url;
    return QUrl::fromLocalFile(QFileInfo(pathOrAddress).absoluteFilePath());
}

}  // namespace

bool Shell::OpenDocument(const QString& pathOrAddress) {
    // An empty target answers false without asking the desktop.
    if (pathOrAddress.isEmpty()) return false;
    return QDesktopServices::openUrl(UrlFor(pathOrAddress));
}

bool Shell::StartDetached(const QString& program, const QStringList& arguments) {
    // Likewise, an empty program answers false.
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
}

bool RecordingShell::OpenDocument(const QString& pathOrAddress) {
    calls.push_back({ShellCall::kOpen, pathOrAddress, {}});
    return result;
}

bool RecordingShell::StartDetached(const QString& program, const QStringList& arguments) {
    calls.push_back({ShellCall::kStart, program, arguments});
    return result;
}

}  // namespace formatter
