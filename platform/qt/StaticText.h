#pragma once
// A value field: a text in a sunken frame that keeps its designed size.

#include <QLabel>

class TStaticText : public QLabel {
    Q_OBJECT

public:
    // The text in navy, as the fields are designed.
    explicit TStaticText(const QString& caption, QWidget* parent = nullptr);
};
