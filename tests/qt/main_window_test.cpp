/*
 * Checks what the main window shows: its title, icon, frame, the status label, the three menu
 * popups, and the split and merge panels with each control's place, font and text fit. Each test
 * gets a new window from WindowTest. Tests that need a panel choose a 100-byte file through the
 * answered open dialog and then trigger an Actions item, so controls are looked up by id again
 * after each step, since a panel replaces the other one's controls. ValueBoxTest builds the split
 * panel in SetUp, so its tests start with an empty value box. One test also writes a screenshot
 * into the artifacts folder.
 */
#include "tests/qt/window_driver.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

// A control as the user sees it: where it stands in the client area, its text and font.
struct ControlLook {
    int id;
    const char* text;
    QRect rect;
    int pixelSize;
    QFont::Weight weight;
    bool italic;
};

// SCOPED_TRACE labels every failure with the expected text. ASSERT_NE returns from this helper on
// a null control, so the checks after it never dereference null.
void expectLook(const QWidget* control, const ControlLook& look)
{
    SCOPED_TRACE(look.text);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), look.rect);
    const QFont font = control->font();
    // QFontInfo reports the family the font actually resolved to, so this fails when the family is
    // not installed, even though it was requested.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(font.pixelSize(), look.pixelSize);
    EXPECT_EQ(font.weight(), look.weight);
    EXPECT_EQ(font.italic(), look.italic);
}

// Every text fits its control, as it does on Windows: a button's whole label, a radio
// button's text in the room beside its mark.
void expectTextFits(const QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    const QFontMetricsF metrics(button->font());
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_LE(metrics.height(), button->height());
    // Buttons other than radio buttons must be at least as wide as their size hint, which covers
    // the whole label.
    if (qobject_cast<const QRadioButton*>(button) == nullptr) {
        EXPECT_LE(button->sizeHint().width(), button->width());
        return;
    }
    // A radio button's text only gets the width left over after the indicator and the gap between
    // the indicator and the text.
    const QStyle* style = button->style();
    const int besideMark = button->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    EXPECT_LE(metrics.horizontalAdvance(button->text()), besideMark);
}

}  // namespace

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, OpensWithTitlePlaceSizeAndTheStartText)
{
    EXPECT_EQ(window->windowTitle(), windowTitleText);
    EXPECT_EQ(window->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    // The outer size, frame included.
    EXPECT_EQ(window->frameGeometry(), QRect(300, 100, 644, 525));
    // bottom() is the last row the menu bar covers, so +1 puts the client area directly under it,
    // with no gap and no overlap.
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->geometry().bottom() + 1);

    const auto* status = qobject_cast<QLabel*>(control(IDC_STATUS));
    expectLook(status, {IDC_STATUS, "status", QRect(50, 180, 530, 150), 18, QFont::Light, false});
    EXPECT_EQ(status->text(), startText);
    // The mask drops the vertical bits, so only the horizontal alignment has to be centred.
    EXPECT_EQ(status->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(status->wordWrap());
    EXPECT_EQ(status->frameShape(), QFrame::Box);
    // No panel control exists until a file is chosen and an Actions item is triggered.
    for (int panelControl : {IDC_BY_COUNT, IDC_BY_SIZE, IDC_VALUE, IDC_START_SPLIT, IDC_START_MERGE})
        EXPECT_EQ(control(panelControl), nullptr) << panelControl;
}

TEST_F(MainWindowTest, MenuBarHoldsThreePopupsWithTheirItems)
{
    // menuTexts is grouped by runs of equal popupTitle, in order. For example, items titled File,
    // File, Actions give two popups, holding two items and one item. A title that appears again
    // after another title starts a new group.
    std::vector<std::pair<QString, QStringList>> expected;
    QStringList checkable;
    for (const MenuItemText& item : menuTexts) {
        if (expected.empty() || expected.back().first != QString::fromLatin1(item.popupTitle))
            expected.push_back({QString::fromLatin1(item.popupTitle), {}});
        expected.back().second << QString::fromLatin1(item.text);
        if (item.checkable)
            checkable << QString::fromLatin1(item.text);
    }
    const QList<QAction*> popups = window->menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const QAction* popup = popups[static_cast<qsizetype>(index)];
        EXPECT_EQ(popup->text(), expected[index].first);
        ASSERT_NE(popup->menu(), nullptr);
        QStringList items;
        // Every item must be enabled, must not be a separator, must be checkable exactly when
        // menuTexts says so, and must start unchecked. Its text, in order, must match its group.
        for (const QAction* item : popup->menu()->actions()) {
            items << item->text();
            EXPECT_TRUE(item->isEnabled() && !item->isSeparator());
            EXPECT_EQ(item->isCheckable(), checkable.contains(item->text())) << item->text().toStdString();
            EXPECT_FALSE(item->isChecked());
        }
        EXPECT_EQ(items, expected[index].second);
    }
}

TEST_F(MainWindowTest, SplitPanelShowsItsControlsInPlace)
{
    const std::string input = dir.path("input.bin");
    writeFile(input, patternBytes(100));
    chooseFile(input);
    trigger("&Actions", "&Split");

    expectLook(control(IDC_BY_COUNT), {IDC_BY_COUNT, countRadioText, QRect(100, 30, 150, 20), 18, QFont::Bold, false});
    expectLook(control(IDC_BY_SIZE), {IDC_BY_SIZE, sizeRadioText, QRect(100, 50, 150, 20), 18, QFont::Bold, false});
    expectLook(control(IDC_VALUE), {IDC_VALUE, "value box", QRect(300, 30, 130, 40), 22, QFont::Normal, true});
    expectLook(control(IDC_START_SPLIT),
               {IDC_START_SPLIT, startSplitText, QRect(250, 100, 150, 60), 22, QFont::ExtraBold, true});
    EXPECT_EQ(qobject_cast<QAbstractButton*>(control(IDC_BY_COUNT))->text(), countRadioText);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(control(IDC_BY_SIZE))->text(), sizeRadioText);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(control(IDC_START_SPLIT))->text(), startSplitText);
    for (int id : {IDC_BY_COUNT, IDC_BY_SIZE, IDC_START_SPLIT})
        expectTextFits(qobject_cast<QAbstractButton*>(control(id)));
    // A new split panel starts with the count radio checked and an empty value box.
    EXPECT_TRUE(isChecked(IDC_BY_COUNT));
    EXPECT_FALSE(isChecked(IDC_BY_SIZE));
    EXPECT_EQ(valueText(), QString());
    EXPECT_EQ(control(IDC_START_MERGE), nullptr);
}

TEST_F(MainWindowTest, MergePanelReplacesTheSplitPanel)
{
    const std::string input = dir.path("input.bin");
    writeFile(input, patternBytes(100));
    chooseFile(input);
    trigger("&Actions", "&Split");
    // The merge panel is built over an existing split panel, so the test sees that the split
    // controls were removed, not merely never built.
    trigger("&Actions", "&Merge");

    expectLook(control(IDC_START_MERGE),
               {IDC_START_MERGE, startMergeText, QRect(250, 100, 170, 60), 22, QFont::ExtraBold, true});
    EXPECT_EQ(qobject_cast<QAbstractButton*>(control(IDC_START_MERGE))->text(), startMergeText);
    expectTextFits(qobject_cast<QAbstractButton*>(control(IDC_START_MERGE)));
    for (int splitControl : {IDC_BY_COUNT, IDC_BY_SIZE, IDC_VALUE, IDC_START_SPLIT})
        EXPECT_EQ(control(splitControl), nullptr) << splitControl;
}

// Kept in the build tree, to be looked at beside the Windows window.
TEST_F(MainWindowTest, SavesAScreenshotWithTheSplitPanel)
{
    const std::string input = dir.path("a file chosen to show how the status text wraps a long path.bin");
    writeFile(input, patternBytes(100));
    chooseFile(input);
    trigger("&Actions", "&Split");
    typeValue(QStringLiteral("12"));

    // QV_ARTIFACTS_DIR comes from the build. mkpath also succeeds when the folder already exists,
    // so each run overwrites the same image.
    const QString artifacts = QStringLiteral(QV_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    // grab() renders the widget without its frame, so the image has the window's inner size, not
    // its frame size.
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), window->size());
    EXPECT_TRUE(shot.save(artifacts + QStringLiteral("/qt-main-window-split.png")));
}

TEST_F(MainWindowTest, RadioButtonsChangeOnlyAsTheWindowSetsThem)
{
    const std::string input = dir.path("input.bin");
    writeFile(input, patternBytes(100));
    chooseFile(input);
    trigger("&Actions", "&Split");
    // With auto-exclusion off, Qt does not uncheck the partner radio itself, so the states checked
    // below come only from the window's own handling.
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(control(IDC_BY_COUNT))->autoExclusive());

    // Each radio is clicked twice. The second click on a radio that is already checked must leave
    // it checked, although Qt alone would toggle a non-exclusive radio off.
    const std::vector<std::pair<int, bool>> clicksAndCountChecked = {
        {IDC_BY_SIZE, false}, {IDC_BY_SIZE, false}, {IDC_BY_COUNT, true}, {IDC_BY_COUNT, true}};
    for (const auto& [clicked, countChecked] : clicksAndCountChecked) {
        click(clicked);
        EXPECT_EQ(isChecked(IDC_BY_COUNT), countChecked) << "after a click on " << clicked;
        EXPECT_EQ(isChecked(IDC_BY_SIZE), !countChecked) << "after a click on " << clicked;
    }
}

class ValueBoxTest : public WindowTest {
protected:
    // Every value box test starts from a split panel over a 100-byte file, so the box exists and
    // is empty.
    void SetUp() override
    {
        WindowTest::SetUp();
        const std::string input = dir.path("input.bin");
        writeFile(input, patternBytes(100));
        chooseFile(input);
        trigger("&Actions", "&Split");
    }

    // The width the box shows text in, without scrolling: inside its border and margins.
    double visibleWidth() const
    {
        // For example, the split panel's 130-pixel box leaves 130 - 2 - 2 × 2 = 124 pixels.
        const auto* box = qobject_cast<QLineEdit*>(control(IDC_VALUE));
        return box->width() - 2 - 2 * 2;
    }
};

TEST_F(ValueBoxTest, TakesAnyCharacter)
{
    typeValue(QStringLiteral("a-1 .e+"));
    EXPECT_EQ(valueText(), QStringLiteral("a-1 .e+"));
}

TEST_F(ValueBoxTest, TakesElevenDigits)
{
    typeValue(QStringLiteral("12345678901"));
    EXPECT_EQ(valueText(), QStringLiteral("12345678901"));
}

TEST_F(ValueBoxTest, TakesOnlyAsMuchAsItShows)
{
    // Thirty wide letters are far more than the box shows, so the box must stop taking characters
    // partway through.
    const QString typed = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    typeValue(typed);
    const QString kept = valueText();
    // The kept text must be a prefix of what was typed and must fit the visible width, and one
    // more W must not fit. So the box stops exactly at the first character that would overflow.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), typed.size());
    EXPECT_TRUE(typed.startsWith(kept));
    const QFontMetricsF metrics(control(IDC_VALUE)->font());
    EXPECT_LT(metrics.horizontalAdvance(kept), visibleWidth());
    EXPECT_GE(metrics.horizontalAdvance(kept + QLatin1Char('W')), visibleWidth());
}
