#include "MainUnit.h"

#include "AboutBox.h"
#include "BpxHeader.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "Exceptions.h"
#include "FileListBox.h"
#include "FileStream.h"
#include "FileSystem.h"
#include "FilterComboBox.h"
#include "Format_BPX.h"
#include "Guard.h"
#include "Image.h"
#include "MemoryStream.h"
#include "PageControl.h"
#include "PaletteDocument.h"
#include "PaletteEditor.h"
#include "PaletteFileItems.h"
#include "PaletteView.h"
#include "Paths.h"
#include "RankingItem.h"
#include "RoundTripItems.h"
#include "SaveName.h"
#include "SavePicture.h"
#include "ScrollBox.h"
#include "SheetItems.h"
#include "StaticText.h"
#include "ThumbnailGrid.h"
#include "ThumbnailView.h"
#include "ViewMenu.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <utility>

TForm1* Form1 = nullptr;
std::string StartDir;

namespace {

// The designed font is not on Linux. DejaVu Sans Condensed has Cyrillic and,
// at the same pixel size, lets every caption fit its designed size; plain
// DejaVu Sans is too wide for "Ширина:" and the check box.
constexpr const char* WindowFontFamily = "DejaVu Sans Condensed";
constexpr int WindowFontPixels = 11;
constexpr int NoticeFontPixels = 16;

// The client area below the menu bar, and the place of the window.
constexpr QPoint DesignedPosition(100, 96);
constexpr QSize DesignedClientSize(657, 363);
constexpr int BrowsingColumnWidth = 146;
constexpr int PageColumnWidth = 183;

// The window's settings.
constexpr const char* GeometryKey = "window/geometry";
constexpr const char* DockStateKey = "window/state";
constexpr const char* PixelGridKey = "view/pixelGrid";
constexpr const char* ThumbnailsKey = "view/thumbnails";
constexpr const char* ZoomRuleKey = "view/zoom";

// FilterComboBox1's entry for BPX images, its only one.
constexpr int BpxFilterIndex = 0;

// Shown instead of the save dialog when the picture holds no image: the
// BPX page can be on show with an empty picture when the very first image
// passed the converter but the bitmap refused it.
constexpr const char* NothingToSaveMessage = "Нет изображения для сохранения";

QFont designedFont(int pixels, bool bold = false) {
    QFont font(WindowFontFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QBoxLayout* withoutMargins(QBoxLayout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Ostrevan Converter v" OSTREVAN_VERSION);
    setFont(designedFont(WindowFontPixels));
    setAttribute(Qt::WA_WindowPropagation); // the menus' pop-ups take the font too
    auto* client = new QWidget(this);
    setCentralWidget(client);
    createBrowsingColumn();
    createPages();
    createPictureArea();
    createMenu();
    createFeatures();
    auto* columns = withoutMargins(new QHBoxLayout(client));
    columns->addWidget(Panel1);
    columns->addWidget(PageControl1);
    columns->addWidget(ScrollBox1, 1);
    columns->addWidget(ThumbnailView->Thumbnails, 1); // hidden until "Эскизы"
    SaveDialog1.DefaultExt = "bmp";
    SaveDialog1.Filter = SavePictureFilter;
    SaveDialog1.FilterIndex = BmpFileType;
    connectHandlers();
    move(DesignedPosition);
    resize(DesignedClientSize.width(),
           DesignedClientSize.height() + MainMenu1->sizeHint().height());
    DriveComboBox1->setFocus();
    restoreSettings();
}

// The features' signals must no longer reach this window once its own part
// is gone: the dock, for one, hides with the window while QWidget's
// destructor runs.
TForm1::~TForm1() {
    for (QObject* feature : std::initializer_list<QObject*>{View, ThumbnailView, PaletteView,
                                                            Ranking, RoundTrip, Sheets})
        disconnect(feature, nullptr, this, nullptr);
    disconnect(PaletteDocument, nullptr, this, nullptr);
}

// Created in tab order: drive, filter, folders, files; laid out top to
// bottom as drive, folders, files, filter, where only the files grow.
void TForm1::createBrowsingColumn() {
    Panel1 = new QWidget(centralWidget());
    Panel1->setFixedWidth(BrowsingColumnWidth);
    Panel2 = new QWidget(Panel1);
    Panel2->setFixedHeight(20);
    DriveComboBox1 = new TDriveComboBox(Panel2);
    DriveComboBox1->setGeometry(0, 0, 145, 19);
    Panel3 = new QWidget(Panel1);
    Panel3->setFixedHeight(22);
    FilterComboBox1 = new TFilterComboBox(Panel3);
    FilterComboBox1->setGeometry(0, 0, 145, 21);
    DirectoryListBox1 = new TDirectoryListBox(Panel1);
    DirectoryListBox1->setFixedHeight(133);
    FileListBox1 = new TFileListBox("*.bpx", Panel1);

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFilter("BPX Images (*.bpx)|*.bpx");
    FilterComboBox1->SetFileList(FileListBox1);

    auto* column = withoutMargins(new QVBoxLayout(Panel1));
    column->addWidget(Panel2);
    column->addWidget(DirectoryListBox1);
    column->addWidget(FileListBox1, 1);
    column->addWidget(Panel3);
}

void TForm1::createPages() {
    PageControl1 = new TPageControl(centralWidget());
    PageControl1->setFixedWidth(PageColumnWidth);
    createBpxPage();
    createNoticePage();
    PageControl1->SetActivePage(Tab_None);
}

void TForm1::createBpxPage() {
    Tab_BPX = PageControl1->AddPage("BPX");
    Label1 = new QLabel("Ширина:", Tab_BPX);
    Label1->move(0, 0);
    Label1->adjustSize(); // labels take the size of their caption
    Label2 = new QLabel("Высота:", Tab_BPX);
    Label2->move(0, 24);
    Label2->adjustSize();
    StaticText1 = new TStaticText("0", Tab_BPX);
    StaticText1->setGeometry(48, 0, 58, 17);
    StaticText2 = new TStaticText("0", Tab_BPX);
    StaticText2->setGeometry(48, 24, 58, 17);
    GroupBox1 = new QGroupBox(" Используемая палитра ", Tab_BPX);
    GroupBox1->setGeometry(0, 48, 169, 241);
    FileListBox2 = new TFileListBox("*.pal", GroupBox1);
    FileListBox2->setGeometry(8, 16, 153, 193);
    CheckBox1 = new QCheckBox("Инвертировать палитру", GroupBox1);
    CheckBox1->setGeometry(8, 216, 153, 17);
    CheckBox1->setChecked(true);
    Button1 = new QPushButton("Сохранить...", Tab_BPX);
    Button1->setGeometry(0, 296, 169, 25);
}

void TForm1::createNoticePage() {
    Tab_None = PageControl1->AddPage("TAB_None");
    Label3 = new QLabel("Неверный формат изображения или изображение не выбрано!", Tab_None);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    Label3->setFont(designedFont(NoticeFontPixels, true));
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label3->setPalette(red);
    withoutMargins(new QVBoxLayout(Tab_None))->addWidget(Label3);
}

void TForm1::createPictureArea() {
    ScrollBox1 = new TScrollBox(centralWidget());
    Image1 = new TImage;
    Image1->resize(105, 105);
    ScrollBox1->SetImage(Image1); // the scroll area owns it
}

void TForm1::createMenu() {
    MainMenu1 = menuBar();
    N1 = MainMenu1->addMenu("Файл");
    N2 = N1->addAction("Выход");
    N3 = MainMenu1->addAction("О Программе...");
}

// The menus read "Файл" (with the round trip, the sheets and the palette's
// save items above "Выход"), "Вид" (zoom, pixel grid, "Эскизы", "Палитра",
// "Подобрать палитру..."), "О Программе...".
void TForm1::createFeatures() {
    RoundTrip = new TRoundTripItems(N1, N2);
    N4 = RoundTrip->ImportItem;
    N5 = RoundTrip->ExportItem;
    // Below "Экспорт папки...", above the separator before "Выход".
    Sheets = new TSheetItems(N1, N1->actions().at(N1->actions().indexOf(N5) + 1));
    N6 = Sheets->ExportItem;
    N7 = Sheets->ImportItem;
    View = new TViewMenu(MainMenu1, N3, ScrollBox1, Image1, FileListBox1, this);
    ThumbnailView = new TThumbnailView(View->ViewMenu, FileListBox1, centralWidget(), this);
    PaletteDocument = new TPaletteDocument(this);
    PaletteDocument->Reset(Palette, {}, PaletteWriteFormat::RawRgb);
    // Below the sheets' items, above the separator before "Выход".
    const QList<QAction*> fileItems = N1->actions();
    PaletteFiles = new TPaletteFileItems(N1, fileItems.value(fileItems.indexOf(N7) + 1, N2),
                                         PaletteDocument, FileListBox2, CheckBox1);
    PaletteView = new TPaletteView(this, View->ViewMenu, Image1, PaletteDocument);
    PaletteView->Editor->AddItems({PaletteFiles->SaveItem, PaletteFiles->SaveAsItem});
    Ranking = new TRankingItem(
        View->ViewMenu, FileListBox2, CheckBox1,
        [this]() -> const TBitmap& { return selectedPicture(); }, this);
}

void TForm1::connectHandlers() {
    ConnectGuarded(FileListBox1, &TFileListBox::dblClick, this, &TForm1::FileListBox1DblClick);
    ConnectGuarded(FileListBox2, &TFileListBox::click, this, &TForm1::FileListBox2Click);
    ConnectGuarded(N2, &QAction::triggered, this, &TForm1::N2Click);
    ConnectGuarded(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    ConnectGuarded(N3, &QAction::triggered, this, &TForm1::N3Click);
    ConnectGuarded(N4, &QAction::triggered, this, &TForm1::N4Click);
    ConnectGuarded(N5, &QAction::triggered, this, &TForm1::N5Click);
    ConnectGuarded(N6, &QAction::triggered, this, &TForm1::N6Click);
    ConnectGuarded(N7, &QAction::triggered, this, &TForm1::N7Click);

    connect(View, &TViewMenu::openAsked, this,
            [this] { RunGuarded([this] { FileListBox1DblClick(FileListBox1); }); });
    connect(View, &TViewMenu::rowAsked, this,
            [this](int row) { RunGuarded([&] { openRow(row); }); });
    connect(this, &TForm1::pictureOpened, View, &TViewMenu::PictureOpened);
    connect(this, &TForm1::paletteChanged, ThumbnailView, &TThumbnailView::PaletteChanged);
    connect(ThumbnailView, &TThumbnailView::shownChanged, this,
            [this](bool shown) { RunGuarded([&] { showThumbnails(shown); }); });
    connect(ThumbnailView, &TThumbnailView::selected, this,
            [this](int row) { RunGuarded([&] { thumbnailSelected(row); }); });
    connect(ThumbnailView, &TThumbnailView::opened, this, [this](int row) {
        unreadSelection_.clear(); // about to be opened
        ThumbnailView->ThumbnailsItem->setChecked(false);
        RunGuarded([&] { openRow(row); });
    });
    connect(PaletteDocument, &TPaletteDocument::coloursChanged, this,
            [this] { RunGuarded([this] { showEditedPalette(); }); });
    connect(PaletteFiles->SaveItem, &QAction::triggered, this,
            [this] { RunGuarded([this] { PaletteFiles->Save(); }); });
    connect(PaletteFiles->SaveAsItem, &QAction::triggered, this,
            [this] { RunGuarded([this] { PaletteFiles->SaveAs(); }); });
    connect(Ranking, &TRankingItem::paletteChosen, this,
            [this](const QString& name, const TPalette& palette) {
                RunGuarded([&] { applyRankedPalette(name.toStdString(), palette); });
            });
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(this); });
}

// Unsaved palette changes are asked about first; "Отмена" keeps the window.
void TForm1::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    RunGuarded([&] { mayClose = PaletteFiles->MayReplace(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    saveSettings();
    QMainWindow::closeEvent(event);
}

// Shows the selected file's picture; a file that is not a BPX image shows
// the notice page instead. Only the filter box's first entry, BPX, opens
// anything. Until the new picture is complete the old one stays. The
// picture area takes the keyboard focus.
void TForm1::FileListBox1DblClick(QObject*) {
    if (FilterComboBox1->currentIndex() != BpxFilterIndex)
        return;
    unreadSelection_.clear();
    if (openPicture(FileListBox1->FileName(), ShowPage::Yes)) {
        ScrollBox1->setFocus(); // the zoom and paging keys work at once
        emit pictureOpened();
    } else {
        PageControl1->SetActivePage(Tab_None);
        Image1->setVisible(false);
    }
}

// Converts a file into a BMP image in memory and gives it to the picture,
// which takes the stream's memory, so that a large picture is held once; the
// BPX page comes up first when asked, even if the picture then refuses the
// image. False, all left as it was, when the file is no BPX image.
bool TForm1::openPicture(const std::string& file, ShowPage page) {
    TMemoryStream stream;
    if (!BPXToBMP(file, stream))
        return false;
    if (page == ShowPage::Yes) {
        PageControl1->SetActivePage(Tab_BPX);
        Image1->setVisible(true);
    }
    Image1->TakeBitmap(stream);
    showPictureSize(Image1->Bitmap().Width(), Image1->Bitmap().Height());
    return true;
}

// The list follows: the row is selected, then opened as a double-click
// opens the selection.
void TForm1::openRow(int row) {
    FileListBox1->SetItemIndex(row);
    FileListBox1DblClick(FileListBox1);
}

// The palette list reads "Pal" here, once: palettes added later are not
// listed. A plain file named Pal is listed alone and selected; a folder that
// cannot be entered raises its error after StartDir is set.
void TForm1::FormShow(QObject*) {
    StartDir = CurrentDirectory();
    SaveDialog1.InitialDir = StartDir;
    FileListBox2->ApplyFilePath(FindPathIgnoringCase(StartDir, Format_BPX::PaletteFolderName));
    const std::string defaultPalette =
        FindPathIgnoringCase(StartDir, Format_BPX::DefaultPaletteName);
    if (PaletteDocument->FileName().empty() && !PaletteDocument->IsModified() &&
        FileExists(defaultPalette))
        PaletteDocument->Reset(Palette, defaultPalette, ViewerPaletteFormat(defaultPalette));
}

// Unsaved changes of the palette being edited are asked about first; "Отмена"
// chooses the row of that palette again. Reads the chosen palette into
// Palette (a missing file leaves it as it was), which becomes the palette
// being edited and is shown.
void TForm1::FileListBox2Click(QObject*) {
    const std::string chosen = FileListBox2->FileName();
    if (!PaletteFiles->MayReplace()) {
        PaletteFiles->ChooseInList(PaletteDocument->FileName());
        return;
    }
    LoadPalette(chosen, CheckBox1->isChecked(), Palette);
    PaletteDocument->Reset(Palette, chosen, ViewerPaletteFormat(chosen));
}

// The palette being edited becomes the palette in effect and is written over
// the picture's colour table; the pixels stay. The table is written into the
// bitmap directly: the same picture as writing the bitmap out, overwriting
// its colour table and loading it back, without two more copies of a
// picture that may be gigabytes. An empty picture stays so.
void TForm1::showEditedPalette() {
    Palette = PaletteDocument->Colours();
    Image1->SetColourTable(Palette); // a palette is a colour table
    emit paletteChanged();
}

// A palette chosen in the ranking dialog applies as a click on its row of
// the palette list; a file the list's mask leaves out (a GIMP palette, say)
// applies with its colours as ranked, and no row of the list is chosen.
void TForm1::applyRankedPalette(const std::string& name, const TPalette& palette) {
    const std::vector<std::string>& listed = FileListBox2->FileNames();
    if (const auto at = std::find(listed.begin(), listed.end(), name); at != listed.end()) {
        FileListBox2->SetItemIndex(int(at - listed.begin()));
        FileListBox2Click(FileListBox2);
        return;
    }
    if (!PaletteFiles->MayReplace())
        return;
    FileListBox2->SetItemIndex(-1);
    const std::string file = FileListBox2->Directory() + "/" + name;
    PaletteDocument->Reset(palette, file, ViewerPaletteFormat(file));
}

// The value fields beside "Ширина:" and "Высота:".
void TForm1::showPictureSize(int width, int height) {
    StaticText1->setText(QString::number(width));
    StaticText2->setText(QString::number(height));
}

// The grid stands in place of the picture area with the BPX page on show;
// once it goes, the picture area shows the last thumbnail selected.
void TForm1::showThumbnails(bool shown) {
    ScrollBox1->setVisible(!shown);
    if (shown) {
        pageBeforeThumbnails_ = PageControl1->ActivePage();
        PageControl1->SetActivePage(Tab_BPX);
        return;
    }
    PageControl1->SetActivePage(pageBeforeThumbnails_);
    selectedPicture();
}

// The list follows the grid, and the size fields and the save button are
// about the selected thumbnail: its header is read, its pixels only when it
// is opened or saved, so that stepping through large pictures never waits.
// A file that is no BPX image leaves them as they were.
void TForm1::thumbnailSelected(int row) {
    if (row < 0 || row == FileListBox1->ItemIndex())
        return;
    FileListBox1->SetItemIndex(row);
    const std::string file = FileListBox1->FileName();
    TFileStream stream(file, TFileStream::Mode::OpenRead);
    const BpxHeaderCheck check = ReadBpxHeader(stream);
    if (!check)
        return;
    unreadSelection_ = file;
    showPictureSize(check.header.width, check.header.height);
}

// The picture the save button and the ranking are about: the picture area's,
// after the pixels of a thumbnail selected since are read into it.
const TBitmap& TForm1::selectedPicture() {
    if (!unreadSelection_.empty())
        openPicture(std::exchange(unreadSelection_, std::string()), ShowPage::No);
    return Image1->Bitmap();
}

// Closing the main window ends the run; nothing is asked.
void TForm1::N2Click(QObject*) {
    close();
}

// The name offered comes from the image list's selection at this moment, not
// from the picture on display; the dialog opens on BMP each time. The
// dialog's answer is taken as it is: ".png" or ".bmp" says the format, any
// other name takes the file type chosen, and an existing file is replaced
// without a question. The file is written whole or not at all, so a failed
// save leaves an older file of that name as it was.
void TForm1::Button1Click(QObject*) {
    const TBitmap& picture = selectedPicture();
    if (picture.Empty())
        throw Exception(NothingToSaveMessage);
    SaveDialog1.FileName = SuggestedSaveName(FileListBox1->FileName());
    SaveDialog1.FilterIndex = BmpFileType;
    if (!Dialogs().executeSave(SaveDialog1))
        return;
    SavePicture(picture, SaveDialog1.FileName,
                SavedFormatFor(SaveDialog1.FileName, SaveDialog1.FilterIndex));
}

// A picture from an image editor becomes a BPX image, which is then listed
// and opened.
void TForm1::N4Click(QObject*) {
    std::string written = RoundTrip->Import(FileListBox1->Directory());
    if (!written.empty())
        openWrittenImage(written);
}

void TForm1::N5Click(QObject*) {
    RoundTrip->Export(this, FileListBox1->Directory());
}

// The pictures selected in the thumbnail grid, or the whole folder, into a
// sheet.
void TForm1::N6Click(QObject*) {
    std::vector<std::string> names;
    for (int row : ThumbnailView->SelectedRows())
        names.push_back(FileListBox1->FileNames().at(std::size_t(row)));
    Sheets->Export(FileListBox1->Directory(), names);
}

// A sheet's frames into the image list's folder, which is listed anew.
void TForm1::N7Click(QObject*) {
    std::string failures;
    if (!Sheets->Import(FileListBox1->Directory(), failures))
        return;
    FileListBox1->Refresh();
    if (!failures.empty())
        throw Exception(failures);
}

void TForm1::N3Click(QObject*) {
    ShowAboutBox(this);
}

// Lists the image's folder anew, selects the image and opens it as a
// double-click does. A name the list does not show (another extension) is
// written but not opened.
void TForm1::openWrittenImage(const std::string& path) {
    std::filesystem::path written(path);
    std::string folder = written.parent_path().string();
    if (AbsolutePath(folder) == FileListBox1->Directory())
        FileListBox1->Refresh();
    else
        DirectoryListBox1->SetDirectory(folder);
    const auto& names = FileListBox1->FileNames();
    auto at = std::find(names.begin(), names.end(), written.filename().string());
    if (at == names.end())
        return;
    FileListBox1->SetItemIndex(static_cast<int>(at - names.begin()));
    FileListBox1DblClick(this);
}

// The place and size, the dock, the views that were on and the zoom rule of
// the last run; what the settings lack or cannot give stays as designed. The
// folder is never remembered: the window works in the one it starts in.
void TForm1::restoreSettings() {
    QSettings settings;
    restoreGeometry(settings.value(GeometryKey).toByteArray());
    restoreState(settings.value(DockStateKey).toByteArray());
    View->PixelGridItem->setChecked(settings.value(PixelGridKey, false).toBool());
    ThumbnailView->ThumbnailsItem->setChecked(settings.value(ThumbnailsKey, false).toBool());
    View->SetZoomRule(settings.value(ZoomRuleKey).toString());
}

void TForm1::saveSettings() const {
    QSettings settings;
    settings.setValue(GeometryKey, saveGeometry());
    settings.setValue(DockStateKey, saveState());
    settings.setValue(PixelGridKey, View->PixelGridItem->isChecked());
    settings.setValue(ThumbnailsKey, ThumbnailView->ThumbnailsItem->isChecked());
    settings.setValue(ZoomRuleKey, View->ZoomRule());
}

namespace MainUnit {

void Initialization() {
    StartDir.clear();
}

void Finalization() {
    StartDir.clear();
    StartDir.shrink_to_fit();
}

} // namespace MainUnit
