#include "Application.h"

#include "Dialogs.h"
#include "QtStrings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

namespace Application {

QString TitleFor(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    name = name.left(name.indexOf('.')); // the whole name when it has no dot
    return name.left(1) + name.mid(1).toLower();
}

QString Title() {
    return TitleFor(QCoreApplication::applicationFilePath());
}

std::string ErrorReportText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

void ShowException(const std::exception& error) {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Dialogs().showError(Title(), ToQString(ErrorReportText(error.what())));
}

} // namespace Application
