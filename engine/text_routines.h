#pragma once
// Small text and file routines shared by the engine and the application.
// Text is single-byte; case changes use our own ASCII/Latin-1 tables, never the C locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace engine {

std::string TrimSpaces(std::string_view s);  // blanks only; TABs stay
std::string StripLeadingChar(std::string_view s, char ch);
std::string StripTrailingChar(std::string_view s, char ch);
std::string StripCharAll(std::string_view s, char ch);
// Path with exactly one trailing "/".
std::string EnsureTrailingSlash(std::string_view path);
// From the 1-based position up to the first blank, double quote, ">", "/" after the tag's
// first character, or single quote after an "=" (a value keeps its case): case 1 upper,
// case 2 lower, anything else leaves the text alone.
void ApplyTagCase(std::string& s, std::size_t from, int tagCase);
char LowerCaseChar(char ch);
char UpperCaseChar(char ch);
bool IsBlankChar(char ch);
bool IsBlankText(std::string_view s);
// 1-based position of pattern in s at or after from, without regard to case; 0 when none.
std::size_t FindTextFrom(std::string_view pattern, std::string_view s, std::size_t from);
// The number behind the first ":" of a block marker ("###<PRE>:3" gives 3; at most ten
// digits are read); 0 when there is none.
std::size_t MarkerNumber(std::string_view marker);
// Appends ":" and the number of the marker that follows previous to the marker's base
// ("###<PRE>" after "###:0" gives "###<PRE>:1").
void AppendNextMarkerNumber(std::string& marker, std::string_view previous);
std::string NormalizeBackupExt(std::string_view s);
int FlagToNumber(bool flag);
std::string UpperCaseText(std::string_view s);

enum ReplaceFlags { kWholeWord = 1, kMatchCase = 2, kReplaceAll = 4 };
void ReplaceInText(std::string& s, std::string_view pattern, std::string_view replacement,
                   int flags);

// Size of the file in bytes, 0 when there is none.
std::int64_t QueryFileSize(const std::string& path);
// Copies source to target and gives the target the source's modification date. The target is
// written to a temporary file beside it and renamed into place, so it is never left half
// written; options.kind tells how a link at the target is treated (a backup never writes
// through one, a restored page does). False when the source cannot be read, the target cannot
// be written, or both name the same file.
bool CopyFileKeepDate(const std::string& source, const std::string& target,
                      const platform::WriteOptions& options = {});

}  // namespace engine
