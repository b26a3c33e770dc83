/*
 * Lets the user choose how a picture's colours are mapped to a palette and previews the outcome.
 * Each change of a setting goes to changed(), which stops the current run and either explains in
 * Status what is missing or starts a new Run on a worker thread. While it works, a timer calls
 * showRows to copy finished rows into the preview; at the end showResult puts up the whole picture
 * or the pixel that failed. All widgets are touched on the dialog's thread; only the Run is shared
 * with the work. The last two functions keep the settings between sessions.
 */
#include "ColourMappingDialog.h"

#include "IndexList.h"
#include "MappingPreview.h"
#include "QtStrings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <cstring>

namespace {

// The combo boxes' items in the order of the engine's enums.
const char* const DistanceNames[] = {"RGB", "OKLab", "CIEDE2000"};
const char* const DitherNames[] = {"Нет", "Упорядоченный", "Флойд–Стейнберг"};
// How they are remembered: bpxconv's words for them.
const char* const DistanceKeys[] = {"rgb", "oklab", "ciede2000"};
const char* const DitherKeys[] = {"none", "ordered", "floyd-steinberg"};
// Must contain each value fittingZoom can return: the dialog looks the zoom up here to select the
// item.
const int Zooms[] = {1, 2, 4, 8, 16, 32};

// Copies the pixels, so the image does not depend on the picture's lifetime.
QImage pictureImage(const RgbaPicture& picture) {
    QImage image(int(picture.width), int(picture.height), QImage::Format_RGBA8888);
    for (std::uint32_t y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(int(y)),
                    picture.pixels.data() + std::size_t(y) * picture.width * 4,
                    std::size_t(picture.width) * 4);
    return image;
}

// How often the rows done so far are looked for: often enough that the
// first ones show at once, seldom enough to cost the work nothing.
constexpr int RowsInterval = 40; // milliseconds

// The constructor leaves the pixels unset: a row means nothing until copyRows has filled it. That
// is why showRows passes the number of finished rows along with the image.
QImage emptyResult(std::uint32_t width, std::uint32_t height, const TPalette& palette) {
    QImage image(int(width), int(height), QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const TPaletteEntry& entry : palette)
        colours.push_back(qRgb(entry.Red, entry.Green, entry.Blue));
    image.setColorTable(colours);
    return image;
}

// Rows `from` to `to` of `indices` into the image.
void copyRows(QImage& image, const std::vector<std::uint8_t>& indices, std::uint32_t from,
              std::uint32_t to) {
    // `indices` is packed, while QImage pads rows to 4 bytes: at width 61, row 1 starts at byte 61
    // there but at byte 64 in the image. Hence one copy per row.
    const std::size_t width = std::size_t(image.width());
    for (std::uint32_t y = from; y < to; ++y)
        std::memcpy(image.scanLine(int(y)), indices.data() + y * width, width);
}

// The zoom at which the picture fits a view of about 400 × 400, within 1 to 8.
int fittingZoom(const RgbaPicture& picture) {
    // Halves from 8 until both sides fit: a width of 150 goes 1200, 600, 300 and yields 2. A
    // picture wider than 400 stays at 1, never reduced.
    int zoom = 8;
    while (zoom > 1 && (picture.width * zoom > 400 || picture.height * zoom > 400))
        zoom /= 2;
    return zoom;
}

// The position of the word among the keys, used as the enum's value. An unknown or missing word
// gives 0, the first choice, so damaged settings still yield a valid enum.
template <std::size_t N> int keyIndex(const QString& word, const char* const (&keys)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (word == keys[i])
            return int(i);
    return 0;
}

} // namespace

// One run of the work, owned by the dialog and the work together, so that a
// run the dialog has left keeps its rows until the work is done with them.
// The work writes the rows into `indices`, sized before it starts and never
// again, and stores how many are final in `rowsDone` (release); the dialog
// reads only that many rows, loaded with acquire order.
struct TColourMappingDialog::Run {
    // Asks the work to end early; nobody waits for it to obey.
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> rowsDone{0};
    std::vector<std::uint8_t> indices;
};

// Fills the controls from `mapping` before connecting their signals, so that setting initial
// values starts no run for each of them. The changed() at the end then sets the enabled states and
// starts the first preview.
TColourMappingDialog::TColourMappingDialog(std::shared_ptr<const RgbaPicture> picture,
                                           const TPalette& palette,
                                           std::optional<std::uint8_t> transparent,
                                           bool partlyTransparent, const ColourMapping& mapping,
                                           QWidget* parent)
    : QDialog(parent), picture_(std::move(picture)), palette_(palette), transparent_(transparent),
      partlyTransparent_(partlyTransparent) {
    setWindowTitle("Подбор цветов");

    Why = new QLabel(this);
    Distance = new QComboBox(this);
    for (const char* name : DistanceNames)
        Distance->addItem(name);
    // The index is the enum's value, which holds only while the names keep the enum's order.
    // Mapping() casts back the same way.
    Distance->setCurrentIndex(int(mapping.distance));

    Dither = new QComboBox(this);
    for (const char* name : DitherNames)
        Dither->addItem(name);
    Dither->setCurrentIndex(int(mapping.dither));
    Strength = new QSpinBox(this);
    Strength->setRange(1, 100);
    Strength->setSuffix(" %");
    Strength->setValue(mapping.ditherStrength);
    auto* ditherRow = new QHBoxLayout;
    ditherRow->addWidget(Dither, 1);
    ditherRow->addWidget(new QLabel("Сила:", this));
    ditherRow->addWidget(Strength);

    UseThreshold = new QCheckBox("Прозрачны пиксели с альфой ниже", this);
    UseThreshold->setChecked(mapping.alphaThreshold.has_value());
    Threshold = new QSpinBox(this);
    Threshold->setRange(1, 255);
    // 128 is only a proposal while the box is unchecked; Mapping() ignores it then.
    Threshold->setValue(mapping.alphaThreshold.value_or(128));
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(UseThreshold);
    thresholdRow->addWidget(Threshold);
    thresholdRow->addStretch();

    UseMatte = new QCheckBox("Смешивать полупрозрачные с цветом", this);
    UseMatte->setChecked(mapping.matte.has_value());
    MatteButton = new QPushButton(this);
    if (mapping.matte)
        matte_ = QColor(mapping.matte->red, mapping.matte->green, mapping.matte->blue);
    auto* matteRow = new QHBoxLayout;
    matteRow->addWidget(UseMatte);
    matteRow->addWidget(MatteButton);
    matteRow->addStretch();

    Indices = new QLineEdit(this);
    Indices->setPlaceholderText("все, например 1-223,240");
    // An empty field stands for all indices, so the full set is not spelled out.
    if (!mapping.allowed.all())
        Indices->setText(ToQString(IndexListText(mapping.allowed)));

    Zoom = new QComboBox(this);
    // The number is also stored as the item's data, which findData and SetZoom use instead of the
    // text.
    for (int zoom : Zooms)
        Zoom->addItem(QString("%1×").arg(zoom), zoom);

    auto* form = new QFormLayout;
    form->addRow("Расстояние:", Distance);
    form->addRow("Смешение:", ditherRow);
    form->addRow("Альфа:", thresholdRow);
    form->addRow("Подложка:", matteRow);
    form->addRow("Индексы:", Indices);
    form->addRow("Масштаб:", Zoom);

    Preview = new TMappingPreview(this);
    Preview->SetPicture(pictureImage(*picture_));
    Status = new QLabel(this);
    rowsTimer_ = new QTimer(this);
    rowsTimer_->setInterval(RowsInterval);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Why);
    layout->addLayout(form);
    layout->addWidget(Preview, 1);
    layout->addWidget(Status);
    layout->addWidget(Buttons);

    // Has to come after the preview, status, timer and buttons are made: with both boxes checked
    // it calls changed(), which uses them all.
    SetMatte(matte_);
    const int zoom = fittingZoom(*picture_);
    Preview->SetZoom(zoom);
    Zoom->setCurrentIndex(Zoom->findData(zoom));

    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(MatteButton, &QPushButton::clicked, this, &TColourMappingDialog::chooseMatte);
    connect(Zoom, &QComboBox::currentIndexChanged, this,
            [this](int index) { Preview->SetZoom(Zoom->itemData(index).toInt()); });
    // The zoom is linked both ways. This does not go round for ever, because the combo box signals
    // only when its index really changes.
    connect(Preview, &TMappingPreview::zoomChanged, this,
            [this](int zoom) { Zoom->setCurrentIndex(Zoom->findData(zoom)); });
    connect(Distance, &QComboBox::currentIndexChanged, this, &TColourMappingDialog::changed);
    connect(Dither, &QComboBox::currentIndexChanged, this, &TColourMappingDialog::changed);
    connect(Strength, &QSpinBox::valueChanged, this, &TColourMappingDialog::changed);
    connect(UseThreshold, &QCheckBox::toggled, this, &TColourMappingDialog::changed);
    connect(Threshold, &QSpinBox::valueChanged, this, &TColourMappingDialog::changed);
    connect(UseMatte, &QCheckBox::toggled, this, &TColourMappingDialog::changed);
    connect(Indices, &QLineEdit::textChanged, this, &TColourMappingDialog::changed);
    connect(rowsTimer_, &QTimer::timeout, this, &TColourMappingDialog::showRows);
    changed();
}

// Does not wait for the work. It holds its own share of the Run and copies of its input, so it can
// end after the dialog is gone.
TColourMappingDialog::~TColourMappingDialog() {
    if (running_)
        running_->stop = true;
}

ColourMapping TColourMappingDialog::Mapping() const {
    ColourMapping mapping;
    mapping.distance = ColourDistance(Distance->currentIndex());
    mapping.dither = DitherKind(Dither->currentIndex());
    mapping.ditherStrength = Strength->value();
    // The matte counts only together with a threshold, even if its box is still checked while
    // disabled.
    if (UseThreshold->isChecked()) {
        mapping.alphaThreshold = std::uint8_t(Threshold->value());
        if (UseMatte->isChecked())
            mapping.matte = MatteColour{std::uint8_t(matte_.red()), std::uint8_t(matte_.green()),
                                        std::uint8_t(matte_.blue())};
    }
    const QString indices = Indices->text().trimmed();
    // A list that cannot be parsed falls back to all indices here. changed() starts no run and
    // acceptable() disables OK in that case, so the fallback is not what the user confirms.
    if (!indices.isEmpty())
        mapping.allowed = ParseIndexList(indices.toStdString()).value_or(AllowedIndices().set());
    return mapping;
}

void TColourMappingDialog::SetMatte(const QColor& colour) {
    matte_ = colour;
    MatteButton->setText(colour.name().toUpper());
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    MatteButton->setIcon(swatch);
    // A new colour matters to the result only when Mapping() would include it; otherwise the
    // current run stays valid.
    if (UseMatte->isChecked() && UseThreshold->isChecked())
        changed();
}

void TColourMappingDialog::chooseMatte() {
    const QColor colour = QColorDialog::getColor(matte_, this, "Цвет подложки");
    // A cancelled colour dialog returns an invalid colour, and the old matte stays.
    if (colour.isValid())
        SetMatte(colour);
}

// Tests the same two conditions for which changed() refuses to start a run. Keep both in step, or
// OK would be enabled without a preview, or the reverse.
bool TColourMappingDialog::acceptable() const {
    const QString indices = Indices->text().trimmed();
    if (!indices.isEmpty() && !ParseIndexList(indices.toStdString()))
        return false;
    return !partlyTransparent_ || UseThreshold->isChecked();
}

// Disabled controls keep their values, so unchecking the threshold and checking it again restores
// the earlier choice.
void TColourMappingDialog::updateControls() {
    Strength->setEnabled(Dither->currentIndex() != int(DitherKind::None));
    Threshold->setEnabled(UseThreshold->isChecked());
    UseMatte->setEnabled(UseThreshold->isChecked());
    MatteButton->setEnabled(UseThreshold->isChecked() && UseMatte->isChecked());
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(acceptable());
}

// Stopping comes before the checks: if the new settings are refused, the old run must not bring
// its result up later over the message. Each refusal also clears the preview.
void TColourMappingDialog::changed() {
    updateControls();
    stopMapping(); // that result would be out of date
    const QString indices = Indices->text().trimmed();
    if (!indices.isEmpty() && !ParseIndexList(indices.toStdString())) {
        Status->setText("Список индексов: числа от 0 до 255 и диапазоны, через запятую");
        Preview->SetResult({});
        return;
    }
    if (partlyTransparent_ && !UseThreshold->isChecked()) {
        Status->setText("В изображении есть полупрозрачные пиксели: нужен порог альфы");
        Preview->SetResult({});
        return;
    }
    startMapping();
}

void TColourMappingDialog::stopMapping() {
    // Only asks the work to stop. Dropping running_ is what disowns the run: its finished handler
    // then finds another run, or none, and shows nothing. Without a current run this does no harm.
    if (running_)
        running_->stop = true;
    running_.reset();
    rowsTimer_->stop();
}

void TColourMappingDialog::startMapping() {
    Status->setText("Подбор...");
    auto run = std::make_shared<Run>();
    run->indices.resize(std::size_t(picture_->width) * picture_->height);
    // Set before the work starts, because the finished handler compares its own run with this one.
    running_ = run;
    rowsShown_ = 0;
    rowsTimer_->start();
    auto* watcher = new QFutureWatcher<MappedPicture>(this);
    // Connected before setFuture, so that even very short work is not missed. The handler holds
    // the run itself, which keeps the indices alive after stopMapping resets running_.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        // Comes after deleteLater, so that watchers of abandoned runs are released too.
        if (run != running_)
            return; // a later change started another
        // Stops the timer and ends the run's time as the current one, so showRows cannot put
        // partial rows over the final result.
        stopMapping();
        showResult(watcher->result(), *run);
    });
    // The work keeps its own copies: the dialog may be gone when it ends.
    watcher->setFuture(
        QtConcurrent::run([picture = picture_, palette = palette_, mapping = Mapping(),
                           transparent = transparent_.value_or(0), run] {
            // Writes straight into the run's buffer. The pointers to it, to stop and to rowsDone
            // stay valid because the lambda owns a share of the run. Without a transparent index,
            // 0 is passed.
            return MapPictureInto(run->indices.data(), picture->pixels.data(), picture->width,
                                  picture->height, palette, mapping, transparent, &run->stop,
                                  &run->rowsDone);
        }));
}

// The rows done since the last look. Until the first of them, the last
// result stays on show; from then on the rows not yet done are empty.
void TColourMappingDialog::showRows() {
    if (!running_)
        return;
    const std::uint32_t done = running_->rowsDone.load(std::memory_order_acquire);
    // Nothing new yet. With 0 rows done this also leaves the previous result in view.
    if (done <= rowsShown_)
        return;
    // The first rows begin a fresh image, later ones extend it. If the timer finds 10 and then 25
    // rows done, rows 0 to 9 go to SetResult and rows 10 to 24 to AddResultRows.
    if (rowsShown_ == 0)
        rows_ = emptyResult(picture_->width, picture_->height, palette_);
    copyRows(rows_, running_->indices, rowsShown_, done);
    if (rowsShown_ == 0)
        Preview->SetResult(rows_, int(done));
    else
        Preview->AddResultRows(rows_, int(done));
    // Must follow the tests above, which recognise the first portion by rowsShown_ still being 0.
    rowsShown_ = done;
}

// Builds the image anew from all the indices, since the timer may not have seen the last rows. A
// failed mapping clears the rows already shown. The signal is sent in both cases, but not for a
// run that was replaced.
void TColourMappingDialog::showResult(const MappedPicture& result, const Run& run) {
    rows_ = {};
    if (result.status == MappedPicture::Status::Mapped) {
        Status->clear();
        QImage image = emptyResult(picture_->width, picture_->height, palette_);
        copyRows(image, run.indices, 0, picture_->height);
        Preview->SetResult(image);
    } else {
        Status->setText(
            QString("Пиксель x %1, y %2 не подобрать").arg(result.fault.x).arg(result.faultRow));
        Preview->SetResult({});
    }
    emit resultShown();
}

// Stored values may be missing or edited by hand, so each is checked: a strength of 250 becomes
// 100, a threshold outside 1 to 255 means none, an invalid colour means no matte. An index list
// that does not parse leaves the default of ColourMapping.
ColourMapping LastColourMapping() {
    QSettings settings;
    ColourMapping mapping;
    mapping.distance =
        ColourDistance(keyIndex(settings.value("mapping/distance").toString(), DistanceKeys));
    mapping.dither = DitherKind(keyIndex(settings.value("mapping/dither").toString(), DitherKeys));
    mapping.ditherStrength =
        std::clamp(settings.value("mapping/ditherStrength", 100).toInt(), 1, 100);
    const int threshold = settings.value("mapping/alphaThreshold", 0).toInt();
    if (threshold >= 1 && threshold <= 255)
        mapping.alphaThreshold = std::uint8_t(threshold);
    const QColor matte(settings.value("mapping/matte").toString());
    if (matte.isValid())
        mapping.matte = MatteColour{std::uint8_t(matte.red()), std::uint8_t(matte.green()),
                                    std::uint8_t(matte.blue())};
    const QString indices = settings.value("mapping/indices").toString();
    if (std::optional<AllowedIndices> allowed = ParseIndexList(indices.toStdString()))
        mapping.allowed = *allowed;
    return mapping;
}

// The counterpart of LastColourMapping: keys and formats must match there. Enums are saved as
// words, not numbers, so the stored text does not depend on their order.
void RememberColourMapping(const ColourMapping& mapping) {
    QSettings settings;
    settings.setValue("mapping/distance", DistanceKeys[int(mapping.distance)]);
    settings.setValue("mapping/dither", DitherKeys[int(mapping.dither)]);
    settings.setValue("mapping/ditherStrength", mapping.ditherStrength);
    // 0 can stand for "no threshold" because the dialog offers 1 to 255.
    settings.setValue("mapping/alphaThreshold", mapping.alphaThreshold.value_or(0));
    settings.setValue(
        "mapping/matte",
        mapping.matte ? QColor(mapping.matte->red, mapping.matte->green, mapping.matte->blue).name()
                      : QString());
    settings.setValue("mapping/indices", mapping.allowed.all()
                                             ? QString()
                                             : ToQString(IndexListText(mapping.allowed)));
}
