// The main of every test program with widgets: one QApplication for all its
// tests, named and translated as the program is, each test with a settings
// folder of its own ($XDG_CONFIG_HOME), fresh and empty. Listing the tests
// (as the build does to register them) needs none, and runs where no display
// exists.

#include "Application.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A new empty folder for the settings of each test, gone after it. Qt keeps
// the settings folder it found first, so it is told of each new one too.
class FreshSettingsFolder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_->path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { folder_.reset(); }

    std::unique_ptr<QTemporaryDir> folder_;
};

} // namespace

int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    Application::SetSettingsNames();
    Application::InstallQtTranslation();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsFolder);
    return RUN_ALL_TESTS();
}
