#pragma once
// For the fuzz targets that run Qt: include once, in the target's own source.

// Qt's font machinery keeps what it loads for the process in ways the leak checker cannot
// follow; those blocks are no findings of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libfontconfig.so\n";
}
