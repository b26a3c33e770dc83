#pragma once
// The program's one optional argument, `ostrevan [FOLDER | FILE.bpx]`, as a
// file manager passes it: a folder to start in, or a picture to start beside
// and open.

#include <string>
#include <vector>

class TForm1;

struct StartArgument {
    std::string folder; // the working directory to start in; empty: where started
    std::string file;   // the picture to open once the window is shown; empty: none
};

// Resolves the arguments after Qt took its own, and enters the start folder;
// this runs before the units start, which find the default palette and the
// "Pal" folder there. No argument asks for nothing. A folder is started in.
// A file is started in the nearest folder at or above its own that has a
// "Pal" folder (letter case ignored), or in its own folder when none has.
// An argument that names nothing that can be read, or more than one
// argument, raises an error naming it; nothing is entered then.
StartArgument TakeStartArgument(const std::vector<std::string>& arguments);

// Once the window is shown: the file's folder in the browsing lists, the
// file selected there and opened as a double-click opens it. An error when
// the image list does not show the file (a hidden name, or one that does not
// match "*.bpx"); the lists then show its folder.
void OpenStartFile(TForm1& form, const std::string& file);
