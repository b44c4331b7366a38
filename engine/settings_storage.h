#pragma once
// Reading and writing the formatter's settings files: prg.ini (program settings), per style
// options.ini (style options) and tag.ini (tag rules), and trim.ini (trim list); loading a style
// as a whole; the Trim button hint and the "Format selection with" menu.
// Folder arguments may be given with or without their trailing "/".

#include <string>
#include <vector>

#include "engine/engine_data.h"

namespace platform {
class IniFile;
}

namespace engine {

// The program-wide prg.ini object (ProgramDir + "prg.ini"), opened on first use and kept in
// Data().ProgramIni. The file and tree dialogs keep their [PATHS] keys in it.
platform::IniFile& ProgramIni();

// Reopens prg.ini and reads Data().Settings (and the current style name); places the main
// window through the host.
void ReadProgramSettings();
// Resets the editor colours to scheme 1, asks the host for the window placement and writes
// Data().Settings to prg.ini. False when the file could not be written.
bool WriteProgramSettings();

// options.ini of the style folder <-> Data().Style.
void ReadStyleOptions(const std::string& styleDir);
bool WriteStyleOptions(const std::string& styleDir);

// tag.ini of the style folder <-> the tag table (at most 100 rules, in section order).
void ReadTagTable(const std::string& styleDir);
bool WriteTagTable(const std::string& styleDir);
bool EraseTagSection(const std::string& styleDir, const std::string& sectionName);

// trim.ini of the folder (ProgramDir) <-> Data().TrimTagList ("1<TAG>" on, "0<TAG>" off).
void ReadTrimTags(const std::string& dir);
bool WriteTrimTags(const std::string& dir);
// The Trim button hint: its fixed text, CR LF, and the tags switched on.
std::string TrimHintText();
void UpdateTrimHint();

// Loads the named style (name matched without regard to case against the style folders; an
// unknown name loads the first style). Answers 1, or 0 when there is no style at all (the host
// has then been asked to end the program).
int LoadStyle(const std::string& name);

// The captions of the editor's "Format selection with" menu, handed to the host by
// BuildStylePopup().
std::vector<std::string> StylePopupCaptions();
void BuildStylePopup();

}  // namespace engine
