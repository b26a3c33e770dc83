#pragma once
// MainUnit: the main window TForm1, its designed layout and its handlers, and
// the unit's state (Form1, StartDir).

#include "Dialogs.h"
#include "ScrollBox.h" // ScrollBox1 is used as the QScrollArea it is

#include <QMainWindow>
#include <string>

class QAction;
class QCheckBox;
class QDockWidget;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TFilterComboBox;
class TImage;
class TPageControl;
class TStaticText;
class TTabSheet;
class TThumbnailGrid;
class TPalettePanel;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The components, by their designed names, in the designed order. The
    // window owns them all (Qt parents).
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    TDriveComboBox* DriveComboBox1 = nullptr;
    QWidget* Panel3 = nullptr;
    TFilterComboBox* FilterComboBox1 = nullptr;
    TDirectoryListBox* DirectoryListBox1 = nullptr;
    TFileListBox* FileListBox1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* Tab_BPX = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TStaticText* StaticText1 = nullptr;
    TStaticText* StaticText2 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TFileListBox* FileListBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TTabSheet* Tab_None = nullptr;
    QLabel* Label3 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QPushButton* Button1 = nullptr;
    SaveDialogSettings SaveDialog1;
    QAction* N4 = nullptr; // "Импорт изображения..."
    QAction* N5 = nullptr; // "Экспорт папки..."

    // The handlers, each run under the guard of the error report.
    void FileListBox1DblClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void FileListBox2Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void N4Click(QObject* Sender);
    void N5Click(QObject* Sender);
    void N3Click(QObject* Sender); // the About box

    // The "Вид" menu, between "Файл" and "О Программе...", and its items.
    QMenu* ViewMenu = nullptr;
    QAction* ZoomInItem = nullptr;
    QAction* ZoomOutItem = nullptr;
    QAction* OriginalSizeItem = nullptr;
    QAction* FitToWindowItem = nullptr;
    QAction* PixelGridItem = nullptr;
    QAction* ThumbnailsItem = nullptr;
    // In place of the picture area while "Эскизы" is ticked.
    TThumbnailGrid* Thumbnails = nullptr;
    // "Палитра": the palette in effect, docked at the right; a click on a
    // swatch lights its index up in the picture.
    QAction* PaletteItem = nullptr;
    QDockWidget* PaletteDock = nullptr;
    TPalettePanel* PalettePanel = nullptr;
    // "Подобрать палитру...": the list's palettes ranked for the picture.
    QAction* RankPalettesItem = nullptr;
    void RankPalettesClick(QObject* Sender);

protected:
    // Runs FormShow each time the window turns from hidden to shown, before
    // it appears on the screen; restoring from minimised does not count.
    void showEvent(QShowEvent* event) override;

private:
    void createBrowsingColumn();
    void createPages();
    void createBpxPage();
    void createNoticePage();
    void createPictureArea();
    void createMenu();
    void connectHandlers();
    void createViewMenu();
    void createNavigationKeys();
    void openRow(int row);
    void createThumbnails();
    void showThumbnails(bool shown);
    void fillThumbnails();
    void thumbnailSelected(int row);
    TTabSheet* pageBeforeThumbnails_ = nullptr;
    void showPictureSize();
    void createRoundTripItems();
    void openWrittenImage(const std::string& path);
    void createPaletteItems();
    void createHighlight();
    void refreshPixelCounts();
    void createRankingItem();
    bool countsStale_ = true; // the panel's pixel counts are not the picture's
};

// The main window from its creation to the end of the run.
extern TForm1* Form1;
// The working directory as FormShow found it; the save dialog's starting
// folder. Empty until the window is first shown.
extern std::string StartDir;

namespace MainUnit {
void Initialization();
void Finalization(); // releases StartDir
} // namespace MainUnit
