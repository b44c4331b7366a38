#pragma once
// The main of a benchmark program that needs a Qt application (QGuiApplication or
// QApplication). The application lives on main's stack, so that it goes before Qt's own
// statics do: a static one is destroyed after them and crashes the program at exit.

#include <benchmark/benchmark.h>

#include <QtGlobal>

template <class Application>
int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
