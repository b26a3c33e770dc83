#include "ViewMenu.h"

#include "FileListBox.h"
#include "Image.h"
#include "PictureNavigation.h"
#include "ScrollBox.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace {

struct NavigationKey {
    Qt::Key key;
    TPictureStep step;
};

constexpr NavigationKey NavigationKeys[] = {
    {Qt::Key_PageDown, TPictureStep::Next},
    {Qt::Key_PageUp, TPictureStep::Previous},
    {Qt::Key_Home, TPictureStep::First},
    {Qt::Key_End, TPictureStep::Last},
};

constexpr const char* FitRule = "fit";

// An action whose key works only while `widget` or a child of it has the
// focus, so that the same key keeps its ordinary meaning elsewhere.
void bindToWidget(QAction* action, QWidget* widget, const QList<QKeySequence>& keys) {
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(action);
}

QString zoomText(TZoom zoom) {
    return zoom.Reduction() > 1 ? "1/" + QString::number(zoom.Reduction())
                                : QString::number(zoom.Magnification());
}

// The zoom a text of zoomText names; none for any other text.
std::optional<TZoom> zoomOfText(const QString& text) {
    bool number = false;
    if (text.startsWith("1/")) {
        const int d = text.mid(2).toInt(&number);
        const TZoom zoom = TZoom::Reduce(d);
        return number && zoomText(zoom) == text ? std::optional(zoom) : std::nullopt;
    }
    const TZoom zoom = TZoom::Magnify(text.toInt(&number));
    return number && zoomText(zoom) == text ? std::optional(zoom) : std::nullopt;
}

} // namespace

TViewMenu::TViewMenu(QMenuBar* menuBar, QAction* before, TScrollBox* pictureArea, TImage* picture,
                     TFileListBox* images, QObject* parent)
    : QObject(parent), pictureArea_(pictureArea), picture_(picture), images_(images) {
    ViewMenu = new QMenu("Вид", menuBar);
    menuBar->insertMenu(before, ViewMenu);
    createZoomItems();
    createNavigationKeys();
    connect(picture_, &TImage::pictureReplaced, this, [this] { fitted_.reset(); });
}

// The zoom items act about the middle of the view, as their keys do in the
// picture area. F fits only there: elsewhere it is an ordinary letter (the
// lists find names by their first letters).
void TViewMenu::createZoomItems() {
    ZoomInItem = ViewMenu->addAction("Увеличить");
    ZoomInItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ZoomOutItem = ViewMenu->addAction("Уменьшить");
    ZoomOutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    OriginalSizeItem = ViewMenu->addAction("Исходный размер");
    OriginalSizeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    FitToWindowItem = ViewMenu->addAction("По размеру окна");
    bindToWidget(FitToWindowItem, pictureArea_, {QKeySequence(Qt::Key_F)});
    ViewMenu->addSeparator();
    PixelGridItem = ViewMenu->addAction("Сетка пикселей");
    PixelGridItem->setCheckable(true);
    PixelGridItem->setChecked(false);

    connect(ZoomInItem, &QAction::triggered, pictureArea_, &TScrollBox::ZoomIn);
    connect(ZoomOutItem, &QAction::triggered, pictureArea_, &TScrollBox::ZoomOut);
    connect(OriginalSizeItem, &QAction::triggered, pictureArea_, &TScrollBox::ZoomToOriginal);
    connect(FitToWindowItem, &QAction::triggered, this, &TViewMenu::fitToWindow);
    connect(PixelGridItem, &QAction::toggled, picture_, &TImage::SetPixelGrid);
}

// Page Down, Page Up, Home and End page through the images while the
// picture area has the focus, in place of scrolling it; Enter in the image
// list opens the selection as a double-click does.
void TViewMenu::createNavigationKeys() {
    for (const NavigationKey& navigation : NavigationKeys) {
        auto* action = new QAction(this);
        bindToWidget(action, pictureArea_, {QKeySequence(navigation.key)});
        const TPictureStep step = navigation.step;
        connect(action, &QAction::triggered, this, [this, step] {
            std::optional<int> row =
                RowAfterStep(step, images_->ItemIndex(), int(images_->FileNames().size()));
            if (row)
                emit rowAsked(*row);
        });
    }
    auto* open = new QAction(this);
    bindToWidget(open, images_, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(open, &QAction::triggered, this, &TViewMenu::openAsked);
}

void TViewMenu::fitToWindow() {
    pictureArea_->FitToWindow();
    if (!picture_->Bitmap().Empty())
        fitted_ = picture_->Zoom();
}

QString TViewMenu::ZoomRule() const {
    if (picture_->Bitmap().Empty())
        return waitingRule_.isEmpty() ? zoomText(TZoom()) : waitingRule_;
    if (fitted_ && *fitted_ == picture_->Zoom())
        return FitRule;
    return zoomText(picture_->Zoom());
}

void TViewMenu::SetZoomRule(const QString& rule) {
    waitingRule_ = rule == FitRule || zoomOfText(rule) ? rule : QString();
}

void TViewMenu::PictureOpened() {
    const QString rule = std::exchange(waitingRule_, QString());
    if (rule == FitRule)
        fitToWindow();
    else if (std::optional<TZoom> zoom = zoomOfText(rule))
        pictureArea_->ZoomAt(*zoom, QPoint(0, 0));
}
