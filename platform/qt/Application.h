#pragma once
// The application glue: the application title, the names the settings go
// under, Qt's own texts in Russian, and the error report that every error
// leaving an event handler ends in.

#include <QString>
#include <exception>
#include <string>

namespace Application {

// The title made from an executable's path: its file name without the
// folder, cut before its first '.', every character after the first in lower
// case. "/opt/x/OstreVAN.Bin.exe" gives "Ostrevan".
QString TitleFor(const QString& executablePath);

// The title of this program: TitleFor(its executable). The caption of every
// error box.
QString Title();

// The text an error box shows for a message: a '.' is appended when the last
// byte is greater than '.' as an unsigned byte, so "File not found" gets its
// full stop while "Done.", "Stop!" and "(none)" stay as they are. In UTF-8
// every byte of a non-ASCII character is above '.', so a message ending in a
// Cyrillic letter gets one too.
std::string ErrorReportText(const std::string& message);

// The error report: cancels any mouse grab, then shows the message of the
// error (with ErrorReportText) in a modal error box captioned with Title(),
// through Dialogs(). Returns when the user has closed the box.
void ShowException(const std::exception& error);

// Names the program for QSettings, so that the window's settings go to
// $XDG_CONFIG_HOME/ostrevan/ostrevan.conf (~/.config without it).
void SetSettingsNames();

// Qt's own texts (standard buttons, file, colour and progress dialogs) in
// Russian whatever the system's locale, as the rest of the interface is:
// Qt's translation qtbase_ru from `folder`, by default Qt's translations
// folder, replacing one installed before. False, with Qt's English texts,
// when the file is missing or unreadable; the program runs on either way.
QString QtTranslationsFolder();
bool InstallQtTranslation(const QString& folder = QtTranslationsFolder());

} // namespace Application
