#pragma once
// MainUnit: the main window TForm1, its designed layout and its handlers, and
// the unit's state (Form1, StartDir). The features added to the design (the
// "Вид" menu, the palette panel, the thumbnails, the round trip, the palette
// ranking) are objects of their own that the window creates and talks to
// through signals.

#include "Dialogs.h"
#include "Format_BPX.h" // TPalette
#include "ScrollBox.h"  // ScrollBox1 is used as the QScrollArea it is

#include <QMainWindow>
#include <string>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class TBitmap;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TFilterComboBox;
class TImage;
class TPageControl;
class TPaletteDocument;
class TPaletteFileItems;
class TPaletteView;
class TRankingItem;
class TRoundTripItems;
class TSheetItems;
class TStaticText;
class TTabSheet;
class TThumbnailView;
class TViewMenu;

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
    QAction* N6 = nullptr; // "Экспорт листа..."
    QAction* N7 = nullptr; // "Импорт листа..."

    // The features added to the design, each with its menu items.
    TViewMenu* View = nullptr;               // "Вид": zoom, fit, pixel grid, paging keys
    TThumbnailView* ThumbnailView = nullptr; // "Эскизы"
    TPaletteView* PaletteView = nullptr;     // "Палитра" and the lit index
    TRankingItem* Ranking = nullptr;         // "Подобрать палитру..."
    TRoundTripItems* RoundTrip = nullptr;    // N4 and N5
    TSheetItems* Sheets = nullptr;           // N6 and N7

    // The palette being edited, and "Сохранить палитру" with "... как...".
    TPaletteDocument* PaletteDocument = nullptr;
    TPaletteFileItems* PaletteFiles = nullptr;

    // The handlers, each run under the guard of the error report.
    void FileListBox1DblClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void FileListBox2Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void N4Click(QObject* Sender);
    void N5Click(QObject* Sender);
    void N6Click(QObject* Sender);
    void N7Click(QObject* Sender);
    void N3Click(QObject* Sender); // the About box

signals:
    // A picture was opened into the picture area (after its pixels are in).
    void pictureOpened();
    // Palette holds new colours (a palette chosen in the list).
    void paletteChanged();

protected:
    // Runs FormShow each time the window turns from hidden to shown, before
    // it appears on the screen; restoring from minimised does not count.
    void showEvent(QShowEvent* event) override;
    // Remembers the window's place, size and views for the next start.
    void closeEvent(QCloseEvent* event) override;

private:
    void createBrowsingColumn();
    void createPages();
    void createBpxPage();
    void createNoticePage();
    void createPictureArea();
    void createMenu();
    void createFeatures();
    void connectHandlers();
    enum class ShowPage { Yes, No };
    bool openPicture(const std::string& file, ShowPage page);
    void openRow(int row);
    void showThumbnails(bool shown);
    void thumbnailSelected(int row);
    const TBitmap& selectedPicture();
    void showPictureSize(int width, int height);
    void openWrittenImage(const std::string& path);
    void applyRankedPalette(const std::string& name, const TPalette& palette);
    void showEditedPalette();
    void restoreSettings();
    void saveSettings() const;

    TTabSheet* pageBeforeThumbnails_ = nullptr;
    // The BPX file selected in the thumbnail grid whose header the size
    // fields show but whose pixels are not read yet; empty when the picture
    // area holds the selection.
    std::string unreadSelection_;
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
