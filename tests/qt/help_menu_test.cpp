#include "tests/qt/window_driver.h"

#include "shell/help_text.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <filesystem>
#include <string>

namespace {

// Stands in for the desktop: records what the program asks it to open.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

class HelpMenuTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        helpPath = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(howToUseFileName));
        std::filesystem::remove_all(helpPath.toStdString());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
        // The user's own folders, inside the test's directory.
        home = dir.root() / "home";
        std::filesystem::create_directory(home);
        qputenv("HOME", QFile::encodeName(QString::fromStdString(home.string())));
        qunsetenv("XDG_DATA_HOME");
    }

    // Where the guide lands when the program's folder refuses it, with no XDG_DATA_HOME.
    std::filesystem::path defaultDataFolder() const { return home / ".local" / "share" / "quorvanteline"; }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        std::filesystem::remove_all(helpPath.toStdString());
        WindowTest::TearDown();
    }

    QString helpPath;
    DesktopRecorder desktop;
    std::filesystem::path home;
};

const char guideName[] = "How To Use Quorvanteline.txt";

TEST_F(HelpMenuTest, HowToUseWritesTheGuideBesideTheProgramAndOpensIt)
{
    // An earlier guide, edited by the user, is written anew.
    writeFile(helpPath.toStdString(), "edited");
    EXPECT_TRUE(triggerAnswering("&Help", "H&ow To Use").empty());

    const std::string guide = readFile(helpPath.toStdString());
    EXPECT_EQ(guide.size(), 1480u);
    EXPECT_EQ(guide, std::string(helpText));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(helpPath)});
}

TEST_F(HelpMenuTest, HowToUseSaysSorryWhenTheGuideCannotBeWritten)
{
    // Directories in the guide's places: no file can be opened there.
    std::filesystem::create_directory(helpPath.toStdString());
    std::filesystem::create_directories(defaultDataFolder() / guideName);
    const std::vector<SeenBox> boxes = triggerAnswering("&Help", "H&ow To Use");

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, helpNotLoadedText);
    EXPECT_EQ(boxes[0].caption, sorryCaption);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// XDG_DATA_HOME as the test sets it (nullptr: unset), and the folder the guide must land in,
// relative to the test's directory.
struct DataFolderCase {
    const char* name;
    const char* dataHome;
    const char* folder;
};

class HelpFallbackTest : public HelpMenuTest, public ::testing::WithParamInterface<DataFolderCase> {};

TEST_P(HelpFallbackTest, GuideGoesToTheUserDataFolderWhenTheProgramFolderRefuses)
{
    const DataFolderCase& place = GetParam();
    if (place.dataHome != nullptr) {
        const std::string value =
            place.dataHome[0] == '/' ? (dir.root() / (place.dataHome + 1)).string() : place.dataHome;
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(value)));
    }
    std::filesystem::create_directory(helpPath.toStdString());  // the program's folder refuses

    EXPECT_TRUE(triggerAnswering("&Help", "H&ow To Use").empty());

    const std::filesystem::path folder = dir.root() / place.folder;
    const QString guide = QString::fromStdString((folder / guideName).string());
    EXPECT_EQ(readFile(guide.toStdString()), std::string(helpText));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
    // Every folder it had to make is the user's alone.
    for (auto made = folder; made != home && made != dir.root(); made = made.parent_path())
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all) << made;
}

INSTANTIATE_TEST_SUITE_P(
    HowToUse, HelpFallbackTest,
    ::testing::Values(DataFolderCase{"XdgDataHome", "/data/mine", "data/mine/quorvanteline"},
                      DataFolderCase{"XdgDataHomeUnset", nullptr, "home/.local/share/quorvanteline"},
                      DataFolderCase{"XdgDataHomeRelativeIsIgnored", "data", "home/.local/share/quorvanteline"}),
    [](const ::testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.name); });

using AboutTest = WindowTest;

TEST_F(AboutTest, ShowsTheAboutBox)
{
    const std::vector<SeenBox> boxes = triggerAnswering("&Help", "&About");

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromLatin1(aboutText));
    EXPECT_EQ(boxes[0].caption, aboutCaption);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
}

#include "help_menu_test.moc"
