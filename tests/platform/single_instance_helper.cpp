// A tiny program for the single-instance tests: "single_instance_helper FOLDER WAKES" takes
// the lock "Tolmer" in FOLDER and prints its role ("first", "second" or "failed: ..."). A first
// copy prints "woken" for every wake-up request and ends after WAKES of them.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QCoreApplication app(argc, argv);
    const int wakes_to_end = std::atoi(argv[2]);
    int wakes = 0;
    platform::SingleInstance instance("Tolmer", argv[1]);
    instance.SetWakeHandler([&] {
        std::printf("woken\n");
        std::fflush(stdout);
        if (++wakes >= wakes_to_end) QCoreApplication::quit();
    });
    switch (instance.Acquire()) {
        case platform::SingleInstance::Role::First:
            std::printf("first\n");
            std::fflush(stdout);
            return app.exec();
        case platform::SingleInstance::Role::Second:
            std::printf("second\n");
            return 0;
        case platform::SingleInstance::Role::Failed:
            std::printf("failed: %s\n", instance.Error().c_str());
            return 1;
    }
    return 1;
}
