#pragma once
// A launcher that starts nothing: it records every hand-over as a line of text, answers the
// confirmation as told and reports success or failure as told.

#include <string>
#include <vector>

#include "helpbrowser/launcher.h"

namespace helpbrowser {

class FakeLauncher : public Launcher {
  public:
    bool consent = true;
    bool succeed = true;
    std::vector<std::string> calls;

    bool OpenAddress(const std::string& url) override { return Record("address " + url); }
    bool PlaySound(const std::string& file) override { return Record("sound " + file); }
    bool OpenMedia(const std::string& file) override { return Record("media " + file); }
    bool ConfirmProgramStart(const std::string& program,
                             const std::vector<std::string>& arguments) override {
        calls.push_back("ask " + program + Join(arguments));
        return consent;
    }
    bool StartProgram(const std::string& program,
                      const std::vector<std::string>& arguments) override {
        return Record("start " + program + Join(arguments));
    }

  private:
    bool Record(const std::string& call) {
        calls.push_back(call);
        return succeed;
    }
    static std::string Join(const std::vector<std::string>& arguments) {
        std::string s;
        for (const std::string& a : arguments)
            s += " [" + a + "]";
        return s;
    }
};

}  // namespace helpbrowser
