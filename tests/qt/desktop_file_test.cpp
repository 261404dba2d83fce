/*
 * Tests how files reach the window from outside the program: a path given as the program's
 * argument, files dropped onto the window, and drags that carry no local file. Each case restarts
 * or drives the main window, then reads the status text, which panel controls exist and the shared
 * jobState's selected path. Actions > Merge serves as the probe for whether a file was chosen,
 * since without one it shows the no-file box.
 */
#include "tests/qt/window_driver.h"

#include "common/job_state.h"
#include "shell/qt/backend.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

// Files handed to the window from the desktop: the program's argument and dropped files.
class DesktopFileTest : public WindowTest {
protected:
    // Starts a new main window, as the program does with these arguments after its name.
    void restartWith(const QStringList& arguments)
    {
        // The old window is hidden first, so only the new one takes events and answers control
        // lookups.
        window->hide();
        window = openMainWindow(arguments);
    }

    // True when Actions > Merge finds a chosen file: it builds the Merge panel and shows no
    // box.
    bool mergePanelOpensWithoutABox()
    {
        // An empty list of seen boxes means Merge showed no box.
        const bool noBox = triggerAnswering("&Actions", "&Merge").empty();
        return noBox && control(IDC_START_MERGE) != nullptr;
    }
};

TEST_F(DesktopFileTest, AFileArgumentIsChosenAsFileOpenChoosesIt)
{
    // An existing file given as the argument is chosen, but no panel is built yet.
    const std::string set = dir.path("report_part0.qvo");
    writeFile(set, patternBytes(20));
    restartWith({QString::fromStdString(set)});

    EXPECT_EQ(statusText(), QString::fromStdString(set));
    // None of the panels' controls may exist straight after start.
    for (int id : {IDC_BY_COUNT, IDC_BY_SIZE, IDC_VALUE, IDC_START_SPLIT, IDC_START_MERGE})
        EXPECT_EQ(control(id), nullptr) << "no panel: " << id;
    // The screenshot lands in the build's artifacts folder. Failing to make that folder or save
    // the image fails the test.
    const QString artifacts = QStringLiteral(QV_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    EXPECT_TRUE(window->grab().toImage().save(artifacts + QStringLiteral("/qt-main-window-file-argument.png")));
    EXPECT_TRUE(mergePanelOpensWithoutABox());
}

TEST_F(DesktopFileTest, WithoutAnArgumentTheWindowStartsWithNoFile)
{
    restartWith({});
    EXPECT_EQ(statusText(), startText);
    const std::vector<SeenBox> boxes = triggerAnswering("&Actions", "&Merge");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, noFileText);
}

TEST_F(DesktopFileTest, AMissingFileArgumentChoosesNothingAndIsNamed)
{
    // A missing path still shows in the status, with the system's error text, and leaves nothing
    // chosen.
    const std::string missing = dir.path("missing_part0.qvo");
    restartWith({QString::fromStdString(missing)});

    EXPECT_EQ(statusText(),
              QString::fromStdString("This file cannot be opened: " + missing + ": No such file or directory"));
    const std::vector<SeenBox> boxes = triggerAnswering("&Actions", "&Merge");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, noFileText);
}

TEST_F(DesktopFileTest, TheFirstDroppedFileIsChosenAndThePanelGoes)
{
    const std::string first = dir.path("first_part0.qvo");
    const std::string second = dir.path("second_part0.qvo");
    writeFile(first, patternBytes(20));
    writeFile(second, patternBytes(20));
    // Starts with the second file chosen and the Split panel open, so the drop has a choice to
    // replace and a panel to remove.
    chooseFile(second);
    trigger("&Actions", "&Split");
    ASSERT_NE(control(IDC_START_SPLIT), nullptr);

    ASSERT_TRUE(dropFiles({first, second}));
    // The drop is handled through events, so the test waits for the status instead of checking it
    // at once.
    EXPECT_TRUE(waitFor([&] { return statusText() == QString::fromStdString(first); })) << statusText().toStdString();
    EXPECT_EQ(control(IDC_START_SPLIT), nullptr);
    EXPECT_EQ(std::string(jobState.selectedPath), first);
}

TEST_F(DesktopFileTest, ADroppedFolderChoosesNothingAndIsNamed)
{
    const std::string folder = dir.path("folder.qvo");
    QDir().mkpath(QString::fromStdString(folder));
    ASSERT_TRUE(dropFiles({folder}));
    const QString named = QString::fromStdString("This file cannot be opened: " + folder + ": Is a directory");
    EXPECT_TRUE(waitFor([&] { return statusText() == named; })) << statusText().toStdString();
    // After a folder is dropped the selected path is empty: its first character is the terminator.
    EXPECT_EQ(jobState.selectedPath[0], '\0');
}

TEST_F(DesktopFileTest, ADragThatBringsNoLocalFileIsNotTaken)
{
    QMimeData data;
    // A remote URL is not a local file, so the drag must be refused.
    data.setUrls({QUrl(QStringLiteral("https://example.org/report_part0.qvo"))});
    QDragEnterEvent enter(window->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // An unaccepted drag-enter means no drop can follow, and the start text stays.
    EXPECT_FALSE(enter.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(statusText(), startText);
}
