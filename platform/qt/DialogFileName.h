#pragma once
// The file a Qt file dialog returns, as the file system spells its name.
//
// Qt decodes file names as UTF-8 (QFile::decodeName) and shows the bytes of a
// name that is not valid UTF-8 as U+FFFD, so such a name cannot come back
// through the dialog's QString: encoding it again gives other bytes, another
// file. Every part of the chosen path that holds U+FFFD is therefore matched
// against the names that are really there, in its folder, by their decoded
// form; the one name that matches gives its bytes. A part that matches none
// is a new name, as the user typed it.

#include <QString>
#include <string>

// `suggested`: a name given to the dialog going in (bytes), which counts as
// a candidate for the last part although no such file exists yet. Throws an
// Exception naming the path when two names of a folder read the same (as
// "\xE9.bmp" and "\xE8.bmp" both read "\uFFFD.bmp"): the choice is not
// known.
std::string FileNameFromDialog(const QString& chosen, const std::string& suggested = {});

// Qt can neither show nor enter a folder whose path does not survive its
// decoding. Splits `folder` into the longest leading path that does, where
// the dialog can open, and the rest of the way (empty when none), which goes
// in front of the suggested name.
struct DialogStart {
    std::string folder;
    std::string rest;
};
DialogStart DialogStartFor(const std::string& folder);
