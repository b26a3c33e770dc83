/*
 * Saves the palette document and guards it against being replaced unsaved. Save writes straight to
 * the document's own file, or turns to SaveAs when there is none; SaveAs asks for a name and hands
 * the answer to write, which also brings the palette list up to date. MayReplace builds on Save.
 * Throughout, false means the user backed out and an exception means that writing failed, so a
 * caller goes on only after true.
 */
#include "PaletteFileItems.h"

#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileListBox.h"
#include "PaletteDocument.h"
#include "Paths.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

// The file types of SavePaletteFilter, 1-based as the dialog counts them.
constexpr PaletteWriteFormat FileTypeFormats[] = {
    PaletteWriteFormat::RawRgb,
    PaletteWriteFormat::Jasc,
    PaletteWriteFormat::Gimp,
    PaletteWriteFormat::Act,
};

// The reverse of the table: Gimp stands at offset 2 and gives 3. A format the table lacks gives 1,
// the first file type.
int fileTypeOf(PaletteWriteFormat format) {
    auto at = std::find(std::begin(FileTypeFormats), std::end(FileTypeFormats), format);
    return at == std::end(FileTypeFormats) ? 1 : int(at - std::begin(FileTypeFormats)) + 1;
}

// The values 0, 1 and 2 follow the order of the buttons in MayReplace, so the two must be changed
// together.
enum Answer { SaveChanges, DiscardChanges, Cancel };

} // namespace

TPaletteFileItems::TPaletteFileItems(QMenu* fileMenu, QAction* before, TPaletteDocument* document,
                                     TFileListBox* paletteList, QCheckBox* byteOrder)
    : QObject(fileMenu), document_(document), paletteList_(paletteList), byteOrder_(byteOrder) {
    SaveItem = new QAction("Сохранить палитру", fileMenu);
    SaveItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SaveAsItem = new QAction("Сохранить палитру как...", fileMenu);
    // Both go in before the same action, so the one inserted first stays on top.
    fileMenu->insertAction(before, SaveItem);
    fileMenu->insertAction(before, SaveAsItem);
}

bool TPaletteFileItems::Save() {
    if (document_->FileName().empty())
        return SaveAs();
    PaletteFileResult result =
        document_->SaveAs(document_->FileName(), document_->Format(), byteOrder_->isChecked());
    // A failed write leaves by exception, so MayReplace does not return true for it and the
    // unsaved colours are kept.
    if (!result.Ok())
        throw Exception(result.reason);
    return true;
}

// The dialog opens in the palette's folder (the palette list's without a
// file) on its name and the file type of its format.
bool TPaletteFileItems::SaveAs() {
    SaveDialogSettings dialog;
    dialog.Filter = SavePaletteFilter;
    dialog.DefaultExt = "pal";
    dialog.OverwritePrompt = true;
    dialog.FilterIndex = fileTypeOf(document_->Format());
    const std::filesystem::path file(document_->FileName());
    dialog.InitialDir = file.empty() ? paletteList_->Directory() : file.parent_path().string();
    dialog.FileName = file.empty() ? "palette.pal" : file.filename().string();
    if (!Dialogs().executeSave(dialog))
        return false;
    // The name and the file type are read from the settings after the dialog has closed, so they
    // are the user's choice and no longer the defaults set above.
    return write(dialog.FileName, dialog.FilterIndex);
}

bool TPaletteFileItems::write(const std::string& path, int fileType) {
    // The type is brought into the table's range before it is used as a subscript: 0 becomes 1, 9
    // becomes 4. It alone decides the format, whatever the extension of `path`: type 2 takes
    // element 1, Jasc.
    const int type = std::clamp(fileType, 1, int(std::size(FileTypeFormats)));
    PaletteFileResult result =
        document_->SaveAs(path, FileTypeFormats[type - 1], byteOrder_->isChecked());
    if (!result.Ok())
        throw Exception(result.reason);
    // Saved into the palette folder: listed, and chosen, without a reload.
    if (inListFolder(path)) {
        // Refresh comes first, since a file just created has no row to choose until the list has
        // been read again.
        paletteList_->Refresh();
        ChooseInList(path);
    }
    return true;
}

// Only the folder itself counts, not the ones below it.
bool TPaletteFileItems::inListFolder(const std::string& path) const {
    const std::filesystem::path file(path);
    return !path.empty() && AbsolutePath(file.parent_path().string()) == paletteList_->Directory();
}

void TPaletteFileItems::ChooseInList(const std::string& path) {
    const std::vector<std::string>& names = paletteList_->FileNames();
    auto at =
        std::find(names.begin(), names.end(), std::filesystem::path(path).filename().string());
    // The folder is tested as well as the name, because a file of the same name in another folder
    // would otherwise choose the wrong row. -1 clears the choice.
    paletteList_->SetItemIndex(inListFolder(path) && at != names.end() ? int(at - names.begin())
                                                                       : -1);
}

bool TPaletteFileItems::MayReplace() {
    if (!document_->IsModified())
        return true;
    Question question;
    question.caption = Application::Title();
    question.text = "Палитра изменена. Сохранить изменения?";
    question.buttons = {"Сохранить", "Не сохранять", "Отмена"};
    switch (Dialogs().ask(question)) {
    case SaveChanges:
        // Cancelling the save dialog opened from here gives false too, so the colours stay.
        return Save();
    case DiscardChanges:
        return true;
    default:
        return false;
    }
}
