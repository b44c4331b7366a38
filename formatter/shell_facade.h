#pragma once
// Opens files and addresses with their associated programs and starts other programs. The
// main window holds one Shell; tests hand it a RecordingShell that only notes the calls.

#include <QString>
#include <QStringList>
#include <vector>

namespace formatter {

class Shell {
  public:
    virtual ~Shell() = default;
    // A local path or an address with a scheme (https:, mailto:, file: ...): the desktop's
    // default action on it. False when the desktop could not hand it on.
    virtual bool OpenDocument(const QString& pathOrAddress);
    // Starts a program on its own, not waiting for it. False when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments);
};

struct ShellCall {
    enum Kind { kOpen, kStart } kind = kOpen;
    QString target;
    QStringList arguments;
};

class RecordingShell : public Shell {
  public:
    bool OpenDocument(const QString& pathOrAddress) override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;

    std::vector<ShellCall> calls;
    bool result = true;  // what every call answers
};

}  // namespace formatter
