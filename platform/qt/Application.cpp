/*
 * Derives the program's title from its executable path and uses it as the caption when an
 * exception is turned into an error box. It also sets the names for stored settings and swaps in a
 * Russian translator for Qt's own texts. The settings and translation parts act on the one
 * application object.
 */
#include "Application.h"

#include "Dialogs.h"
#include "QtStrings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <memory>

namespace Application {

namespace {

constexpr const char* SettingsName = "ostrevan";
constexpr const char* QtTranslationName = "qtbase_ru";

} // namespace

QString TitleFor(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    name = name.left(name.indexOf('.')); // the whole name when it has no dot
    return name.left(1) + name.mid(1).toLower();
}

QString Title() {
    return TitleFor(QCoreApplication::applicationFilePath());
}

std::string ErrorReportText(const std::string& message) {
    // Without the cast, a platform with signed char would see the bytes of a Cyrillic letter as
    // negative, hence below '.', and add no full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

void ShowException(const std::exception& error) {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Dialogs().showError(Title(), ToQString(ErrorReportText(error.what())));
}

void SetSettingsNames() {
    QCoreApplication::setOrganizationName(SettingsName);
    QCoreApplication::setApplicationName(SettingsName);
}

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslation(const QString& folder) {
    QCoreApplication* application = QCoreApplication::instance();
    // Deleting a translator also uninstalls it, and deleting null when none is found does nothing.
    delete application->findChild<QTranslator*>(QtTranslationName, Qt::FindDirectChildrenOnly);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QtTranslationName, folder))
        return false;
    // The name and the parent are what the next call's findChild searches by; the application then
    // owns the translator.
    translator->setObjectName(QtTranslationName);
    translator->setParent(application);
    return QCoreApplication::installTranslator(translator.release());
}

} // namespace Application
