#pragma once
// A program's icon in every size drawn for it (tools/make_icon.py, desktop/icons), built into
// the program as the resources ":/icons/NAME/SIZE.png" (add_program_icon in CMakeLists.txt).

#include <QIcon>
#include <QString>

namespace components {

// The icon of the program NAME ("vornichtml", "tolmer"); a null icon when none is built in.
QIcon ProgramIcon(const QString& name);

}  // namespace components
