#pragma once
// A page control without tabs: a stack of pages of which one is shown; only
// the program changes the page.

#include <QStackedWidget>
#include <QString>

// One page, with the caption it would show on a tab.
class TTabSheet : public QWidget {
    Q_OBJECT

public:
    TTabSheet(const QString& caption, QWidget* parent = nullptr)
        : QWidget(parent), caption_(caption) {}
    const QString& Caption() const { return caption_; }

private:
    QString caption_;
};

class TPageControl : public QStackedWidget {
    Q_OBJECT

public:
    explicit TPageControl(QWidget* parent = nullptr);

    // A new page at the end; the first page added is the active one until
    // SetActivePage.
    TTabSheet* AddPage(const QString& caption);
    TTabSheet* ActivePage() const { return qobject_cast<TTabSheet*>(currentWidget()); }
    // Shows `page` and hides the one active before; nothing when it is
    // already active.
    void SetActivePage(TTabSheet* page) { setCurrentWidget(page); }
};
