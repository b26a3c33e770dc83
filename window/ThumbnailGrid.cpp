#include "ThumbnailGrid.h"

#include "SampledPicture.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <algorithm>
#include <list>
#include <unordered_map>

namespace {

// Room for the picture and a line of its name under it.
constexpr int CellMargin = 8;
constexpr int NameHeight = 16;

QImage redCross(int side) {
    QImage cross(side, side, QImage::Format_ARGB32_Premultiplied);
    cross.fill(Qt::transparent);
    QPainter painter(&cross);
    painter.setPen(QPen(Qt::red, 6));
    painter.drawLine(8, 8, side - 9, side - 9);
    painter.drawLine(side - 9, 8, 8, side - 9);
    return cross;
}

// Paints a cell: the thumbnail pixel for pixel, centred in a square of the
// largest thumbnail's side, and the file name under it. Every cell has the
// same size whether its thumbnail is made yet or not, so the grid does not
// take its measure from a cell still waiting for its picture.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QSize CellSize() {
        return QSize(TThumbnailGrid::MaxSide + CellMargin * 2,
                     TThumbnailGrid::MaxSide + CellMargin + NameHeight);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return CellSize();
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
        const int side = TThumbnailGrid::MaxSide;
        const QRect square(cell.rect.x() + (cell.rect.width() - side) / 2,
                           cell.rect.y() + CellMargin / 2, side, side);
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        if (!picture.isNull()) {
            QRect at(QPoint(0, 0), picture.size());
            at.moveCenter(square.center());
            painter->drawImage(at.topLeft(), picture);
        }
        const QRect nameArea(cell.rect.x(), square.bottom() + 1, cell.rect.width(), NameHeight);
        const bool selected = cell.state & QStyle::State_Selected;
        painter->setPen(selected ? cell.palette.highlightedText().color()
                                 : cell.palette.text().color());
        painter->drawText(nameArea, Qt::AlignCenter,
                          cell.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                      Qt::ElideMiddle, nameArea.width()));
    }
};

} // namespace

struct Thumbnail {
    SampledPicture picture;
    QString fault; // non-empty: no picture, and why
};

// The files, their thumbnails as far as they are made, and the work that
// makes them. Every fill starts a new generation: work of an older one that
// ends later is thrown away.
//
// Rows wait on a stack, the newest request on top: a paint asks for the rows
// it shows, so after a scroll the rows now on screen go first. A worker is
// given one row at a time, the top one, when it is free; a row no longer on
// screen by then is dropped (its next paint asks again), so a fast scroll
// leaves no queue of rows passed by.
class TThumbnailModel : public QAbstractListModel {
public:
    explicit TThumbnailModel(TThumbnailGrid* grid) : QAbstractListModel(grid), grid_(grid) {
        pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    }
    ~TThumbnailModel() override { pool_.waitForDone(); }

    void setFiles(const std::string& folder, const std::vector<std::string>& names) {
        beginResetModel();
        ++generation_;
        folder_ = folder;
        names_ = names;
        kept_.clear();
        order_.clear();
        waiting_.clear();
        pending_.clear();
        madeCount_ = 0;
        endResetModel();
    }
    void setColours(const QVector<QRgb>& colours) {
        colours_ = colours;
        if (!names_.empty())
            emit dataChanged(index(0), index(int(names_.size()) - 1), {Qt::DecorationRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        if (!index.isValid() || row >= int(names_.size()))
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(names_[std::size_t(row)]);
        case Qt::DecorationRole: {
            const Thumbnail* made = find(row);
            if (made == nullptr) {
                const_cast<TThumbnailModel*>(this)->request(row);
                return {};
            }
            return made->fault.isEmpty() ? QVariant(image(*made)) : QVariant(cross());
        }
        case Qt::ToolTipRole: {
            const Thumbnail* made = find(row);
            return made != nullptr && !made->fault.isEmpty() ? made->fault : QVariant();
        }
        default:
            return {};
        }
    }

    const Thumbnail* find(int row) const {
        auto at = kept_.find(row);
        return at == kept_.end() ? nullptr : &at->second.thumbnail;
    }

    QImage image(const Thumbnail& made) const {
        const SampledPicture& p = made.picture;
        QImage shown(int(p.width), int(p.height), QImage::Format_Indexed8);
        for (std::uint32_t y = 0; y < p.height; ++y)
            std::copy_n(p.indices.data() + std::size_t(y) * p.width, p.width,
                        shown.scanLine(int(y)));
        shown.setColorTable(colours_);
        return shown;
    }

    int madeCount() const { return madeCount_; }

private:
    struct Kept {
        Thumbnail thumbnail;
        std::list<int>::iterator age; // place in order_
    };
    // A row on the stack, with the number of its request: a row asked for
    // again goes on top anew, and its older place is passed over.
    struct Waiting {
        int row;
        std::uint64_t request;
    };
    static constexpr std::uint64_t Running = 0; // in pending_: given to a worker

    static const QImage& cross() {
        static const QImage made = redCross(TThumbnailGrid::MaxSide);
        return made;
    }

    // Asked for by a paint: the row is on show.
    void request(int row) {
        auto [at, added] = pending_.try_emplace(row, Running);
        if (!added && at->second == Running)
            return;
        at->second = ++requests_;
        waiting_.push_back({row, requests_});
        if (waiting_.size() > 2 * pending_.size() + 256)
            dropPassedOver();
        startWaiting();
    }

    // Places left by rows asked for again or dropped: painting the rows on
    // show again and again while the workers are busy leaves many.
    void dropPassedOver() {
        std::erase_if(waiting_, [this](const Waiting& place) {
            auto at = pending_.find(place.row);
            return at == pending_.end() || at->second != place.request;
        });
    }

    // Gives free workers the newest requests for rows still on screen.
    void startWaiting() {
        while (running_ < pool_.maxThreadCount() && !waiting_.empty()) {
            const Waiting next = waiting_.back();
            waiting_.pop_back();
            auto at = pending_.find(next.row);
            if (at == pending_.end() || at->second != next.request)
                continue; // asked for again since, or dropped
            if (!grid_->Shows(next.row)) {
                pending_.erase(at);
                continue;
            }
            at->second = Running;
            start(next.row);
        }
    }

    void start(int row) {
        ++running_;
        const std::string path = folder_ + "/" + names_[std::size_t(row)];
        const int generation = generation_;
        pool_.start([this, path, row, generation] {
            auto made = std::make_shared<Thumbnail>();
            try {
                made->picture = SamplePicture(path, TThumbnailGrid::MaxSide);
            } catch (const std::exception& error) {
                made->fault = QString::fromUtf8(error.what());
            }
            QMetaObject::invokeMethod(
                this, [this, made, row, generation] { arrived(row, generation, std::move(*made)); },
                Qt::QueuedConnection);
        });
    }

    void arrived(int row, int generation, Thumbnail made) {
        --running_;
        if (generation == generation_)
            keep(row, std::move(made));
        startWaiting();
    }

    void keep(int row, Thumbnail made) {
        pending_.erase(row);
        while (kept_.size() >= std::size_t(TThumbnailGrid::MaxKept)) {
            kept_.erase(order_.back());
            order_.pop_back();
        }
        order_.push_front(row);
        kept_[row] = Kept{std::move(made), order_.begin()};
        ++madeCount_;
        emit dataChanged(index(row), index(row), {Qt::DecorationRole, Qt::ToolTipRole});
        emit grid_->made(row);
    }

    TThumbnailGrid* grid_;
    QThreadPool pool_;
    int running_ = 0; // rows given to workers, of any generation
    int generation_ = 0;
    std::string folder_;
    std::vector<std::string> names_;
    QVector<QRgb> colours_ = QVector<QRgb>(256, qRgb(0, 0, 0));
    std::unordered_map<int, Kept> kept_;
    std::list<int> order_;         // rows kept, the newest first
    std::vector<Waiting> waiting_; // the stack, its top last
    // Rows waiting (with their newest request) or given to a worker.
    std::unordered_map<int, std::uint64_t> pending_;
    std::uint64_t requests_ = 0;
    int madeCount_ = 0;
};

TThumbnailGrid::TThumbnailGrid(QWidget* parent)
    : QListView(parent), model_(new TThumbnailModel(this)) {
    setModel(model_);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new ThumbnailDelegate(this));
    setIconSize(QSize(MaxSide, MaxSide));
    setGridSize(ThumbnailDelegate::CellSize());
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QListView::activated, this,
            [this](const QModelIndex& index) { emit opened(index.row()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit selected(current.row()); });
}

TThumbnailGrid::~TThumbnailGrid() = default;

void TThumbnailGrid::SetFiles(const std::string& folder, const std::vector<std::string>& names) {
    model_->setFiles(folder, names);
}

void TThumbnailGrid::SetColours(const QVector<QRgb>& colours) {
    model_->setColours(colours);
}

int TThumbnailGrid::SelectedRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

std::vector<int> TThumbnailGrid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TThumbnailGrid::SelectRow(int row) {
    setCurrentIndex(model_->index(row));
}

bool TThumbnailGrid::IsMade(int row) const {
    return model_->find(row) != nullptr;
}

QString TThumbnailGrid::FaultOf(int row) const {
    const Thumbnail* made = model_->find(row);
    return made != nullptr ? made->fault : QString();
}

bool TThumbnailGrid::Shows(int row) const {
    return isVisible() && visualRect(model_->index(row)).intersects(viewport()->rect());
}

int TThumbnailGrid::ThumbnailsMade() const {
    return model_->madeCount();
}

QImage TThumbnailGrid::ThumbnailOf(int row) const {
    const Thumbnail* made = model_->find(row);
    return made != nullptr && made->fault.isEmpty() ? model_->image(*made) : QImage();
}
