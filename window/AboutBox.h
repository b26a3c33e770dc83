#pragma once
// The box of "О Программе...": the program's name and version, what it does
// and the keys of the window.

#include <QString>

class QWidget;

// The text the box shows.
QString AboutText();
// Shows the box, modal over `parent`, until it is closed.
void ShowAboutBox(QWidget* parent);
