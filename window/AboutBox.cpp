/*
 * Builds the About text from constant strings and a table of keys, and shows it in a message box.
 */
#include "AboutBox.h"

#include <QMessageBox>

namespace {

constexpr const char* ProgramName = "Ostrevan Converter";
constexpr const char* AboutCaption = "О программе";
constexpr const char* WhatItDoes =
    "Просмотр изображений BPX в палитрах из файлов .pal и сохранение их в BMP.";

struct KeyDescription {
    const char* keys;
    const char* action;
};

// The keys that the menus do not show, and those they do, in one place.
constexpr KeyDescription WindowKeys[] = {
    {"Enter (в списке изображений)", "открыть изображение"},
    {"Page Down / Page Up", "следующее / предыдущее изображение"},
    {"Home / End", "первое / последнее изображение"},
    {"Ctrl++ / Ctrl+-", "увеличить / уменьшить"},
    {"Ctrl+0", "исходный размер"},
    {"F", "по размеру окна"},
    {"Ctrl+T", "эскизы всех изображений папки"},
    {"Ctrl+P", "палитра: щелчок по цвету выделяет его пиксели"},
    {"Esc", "снять выделение цвета"},
    {"Ctrl+R", "подобрать палитру к изображению"},
    {"Ctrl + колесо мыши", "масштаб вокруг указателя"},
};

} // namespace

// The three-argument arg() fills all places in one pass, so a "%1" inside an inserted text would
// not be replaced again. trimmed() drops the line break that the last key's line leaves.
QString AboutText() {
    QString text =
        QString("%1 %2\n\n%3\n\nКлавиши:\n").arg(ProgramName, OSTREVAN_VERSION, WhatItDoes);
    for (const KeyDescription& key : WindowKeys)
        text += QString("%1 — %2\n").arg(key.keys, key.action);
    return text.trimmed();
}

void ShowAboutBox(QWidget* parent) {
    // exec() returns only when the box is closed, so the box can live on the stack.
    QMessageBox box(QMessageBox::Information, AboutCaption, AboutText(), QMessageBox::Ok, parent);
    box.exec();
}
