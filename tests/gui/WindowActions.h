#pragma once
// What a user does to the window, done through its real widgets.

#include <string>

class TFileListBox;

// Selects the entry of the list by its name (a failure when not listed).
void selectEntry(TFileListBox& list, const std::string& name);
// A double-click on the selected entry, by the mouse.
void doubleClickSelected(TFileListBox& list);
// Selects and double-clicks the entry: opens it as the user does.
void openEntry(TFileListBox& list, const std::string& name);
// A mouse click on the entry.
void clickEntry(TFileListBox& list, const std::string& name);
