#pragma once
// "Подбор цветов": how a picture whose colours the palette lacks, or whose
// pixels are partly transparent, is mapped into the palette (bpxconv's
// --distance, --dither, --dither-strength, --alpha-threshold, --matte and
// --indices), with the picture and its result side by side. The result is
// worked out in the background after each change, the running one stopped,
// so that the dialog never waits for it; its rows show as they are done.

#include "ColourMapping.h"
#include "Format_BPX.h"
#include "PictureMapper.h"

#include <QColor>
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TMappingPreview;

// A true-colour picture: width × height pixels of red, green, blue, alpha.
struct RgbaPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

class TColourMappingDialog : public QDialog {
    Q_OBJECT

public:
    // `transparent`: the index pixels of alpha 0 are shown in (0 when none is
    // chosen yet). `partlyTransparent`: the picture has partial alpha, which
    // needs an alpha threshold. The dialog starts at `mapping`.
    TColourMappingDialog(std::shared_ptr<const RgbaPicture> picture, const TPalette& palette,
                         std::optional<std::uint8_t> transparent, bool partlyTransparent,
                         const ColourMapping& mapping, QWidget* parent = nullptr);
    ~TColourMappingDialog() override; // stops the work, waits for nothing

    // The settings as the controls say; meaningful when "ОК" is enabled.
    ColourMapping Mapping() const;

    // True while a result is being worked out.
    bool Working() const { return running_ != nullptr; }

    QLabel* Why = nullptr;         // what the palette lacks, set by the caller
    QComboBox* Distance = nullptr; // "RGB", "OKLab", "CIEDE2000"
    QComboBox* Dither = nullptr; // "Нет", "Упорядоченный", "Флойд–Стейнберг"
    QSpinBox* Strength = nullptr;       // percent, 1 to 100
    QCheckBox* UseThreshold = nullptr;  // an alpha threshold, or none
    QSpinBox* Threshold = nullptr;      // 1 to 255
    QCheckBox* UseMatte = nullptr;      // a matte colour, or none
    QPushButton* MatteButton = nullptr; // opens a colour dialog
    QLineEdit* Indices = nullptr;       // empty: all
    QComboBox* Zoom = nullptr;
    TMappingPreview* Preview = nullptr;
    QLabel* Status = nullptr; // why there is no result, or that it is coming
    QDialogButtonBox* Buttons = nullptr;

    QColor Matte() const { return matte_; }
    void SetMatte(const QColor& colour);

signals:
    void resultShown(); // a result for the controls as they are now is on show

private:
    struct Run;
    void chooseMatte();
    void changed();
    void stopMapping();
    void startMapping();
    void showRows();
    void showResult(const MappedPicture& result, const Run& run);
    void updateControls();
    bool acceptable() const;

    std::shared_ptr<const RgbaPicture> picture_;
    TPalette palette_;
    std::optional<std::uint8_t> transparent_;
    bool partlyTransparent_ = false;
    QColor matte_ = Qt::white;
    std::shared_ptr<Run> running_; // the work under way
    QTimer* rowsTimer_ = nullptr;  // looks for rows done while it runs
    std::uint32_t rowsShown_ = 0;  // of its rows, those on show
    QImage rows_;                  // its result as far as it is known
};

// The choice remembered from the last "ОК" (under "mapping/" in QSettings);
// the plain mapping the first time.
ColourMapping LastColourMapping();
void RememberColourMapping(const ColourMapping& mapping);
