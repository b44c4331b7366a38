#pragma once
// Everything the help browser hands to other programs goes through one facade, so that the
// window never starts anything itself and tests can put a fake in its place.

#include <string>
#include <vector>

class QWidget;

namespace helpbrowser {

class Launcher {
  public:
    virtual ~Launcher() = default;
    // A mail or web address, opened with the desktop's default handler.
    virtual bool OpenAddress(const std::string& url) = 0;
    // A sound file, played in the background by the system's player.
    virtual bool PlaySound(const std::string& file) = 0;
    // A music or video file, opened with the desktop's default handler.
    virtual bool OpenMedia(const std::string& file) = 0;
    // Asks the user whether the program may be started.
    virtual bool ConfirmProgramStart(const std::string& program,
                                     const std::vector<std::string>& arguments) = 0;
    // Starts the program directly (no shell) with the arguments; it runs on its own.
    virtual bool StartProgram(const std::string& program,
                              const std::vector<std::string>& arguments) = 0;
};

// The real one: QDesktopServices for addresses and media, a command-line sound player when one
// is installed (else the default handler), QProcess without a shell for programs, and a
// question box over the given window for the confirmation.
class DesktopLauncher : public Launcher {
  public:
    explicit DesktopLauncher(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    bool OpenAddress(const std::string& url) override;
    bool PlaySound(const std::string& file) override;
    bool OpenMedia(const std::string& file) override;
    bool ConfirmProgramStart(const std::string& program,
                             const std::vector<std::string>& arguments) override;
    bool StartProgram(const std::string& program,
                      const std::vector<std::string>& arguments) override;

  private:
    QWidget* parent_;
};

}  // namespace helpbrowser
