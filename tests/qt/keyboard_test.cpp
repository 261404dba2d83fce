#include "tests/qt/window_driver.h"

#include "common/job_state.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <ostream>
#include <tuple>

namespace {

// What a key does to the control that has the focus, as in a Win32 window without dialog
// keyboard handling.
enum class Effect {
    Nothing,        // no command, no text, and the focus stays where it was
    SelectsRadio,   // the radio button is pressed, and the window selects it
    TypesBlank,     // the value box takes the character
    PressesButton,  // the Start button is pressed
};

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// A control with the focus, and what Space does to it; every other key does nothing.
struct Focused {
    const char* name;
    int controlId;
    Effect ofSpace;
};

const Key keys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier},      {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},        {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
};

const Focused focusedControls[] = {
    {"Radio", IDC_BY_SIZE, Effect::SelectsRadio},
    {"ValueBox", IDC_VALUE, Effect::TypesBlank},
    {"StartSplitting", IDC_START_SPLIT, Effect::PressesButton},
    {"StartMerging", IDC_START_MERGE, Effect::PressesButton},
};

using KeyCase = std::tuple<Key, Focused>;

// A failing case is named by its key and control.
void PrintTo(const KeyCase& keyCase, std::ostream* out)
{
    *out << std::get<0>(keyCase).name << " on " << std::get<1>(keyCase).name;
}

}  // namespace

class KeyboardTest : public WindowTest {
protected:
    // Chooses a file that is no part of a set, so that a merge started by mistake ends at
    // once, and shows the panel of `control`.
    void showPanelOf(int controlId)
    {
        chosen = dir.path("input.bin");
        writeFile(chosen, patternBytes(100));
        chooseFile(chosen);
        trigger("&Actions", controlId == IDC_START_MERGE ? "&Merge" : "&Split");
    }

    void activateMainWindow()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void focusControl(int controlId)
    {
        activateMainWindow();
        control(controlId)->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control(controlId));
    }

    // A key pressed in the main window, which the window hands to its focused control if any.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    // The control of the client area that has the keyboard focus, or nullptr.
    QWidget* focusedControl() const
    {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr && focused->parentWidget() == window->centralWidget() ? focused : nullptr;
    }

    std::string chosen;
};

class KeyOnControlTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyOnControlTest, ActsAsInAWindowWithoutDialogKeys)
{
    const auto& [key, focused] = GetParam();
    const Effect effect = key.key == Qt::Key_Space ? focused.ofSpace : Effect::Nothing;
    showPanelOf(focused.controlId);
    focusControl(focused.controlId);
    const QString statusBefore = statusText();

    const std::vector<SeenBox> boxes = answeringBoxes([&] { pressKey(key.key, key.modifiers); });

    const bool pressed = effect == Effect::PressesButton;
    if (pressed && focused.controlId == IDC_START_SPLIT) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, emptyValueText);  // the value rules refuse the empty box
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    if (pressed && focused.controlId == IDC_START_MERGE) {
        EXPECT_TRUE(waitForStatus(notMergeableText)) << statusText().toStdString();
    } else {
        EXPECT_EQ(statusText(), statusBefore);
    }
    if (focused.controlId != IDC_START_MERGE) {
        EXPECT_EQ(isChecked(IDC_BY_SIZE), effect == Effect::SelectsRadio);
        EXPECT_EQ(isChecked(IDC_BY_COUNT), effect != Effect::SelectsRadio);
        EXPECT_EQ(valueText(), effect == Effect::TypesBlank ? QStringLiteral(" ") : QString());
    }
    if (!pressed) {
        EXPECT_EQ(focusedControl(), control(focused.controlId));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKeyOnEveryKindOfControl, KeyOnControlTest,
                         ::testing::Combine(::testing::ValuesIn(keys), ::testing::ValuesIn(focusedControls)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "On" + std::get<1>(info.param).name;
                         });

TEST_F(KeyboardTest, NoControlHasTheFocusAtStart)
{
    activateMainWindow();
    showPanelOf(IDC_START_SPLIT);
    EXPECT_EQ(focusedControl(), nullptr);
}

TEST_F(KeyboardTest, ClosingAMessageBoxGivesNoControlTheFocusBack)
{
    showPanelOf(IDC_START_SPLIT);
    focusControl(IDC_VALUE);

    const std::vector<SeenBox> boxes = triggerAnswering("&Help", "&About");

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(focusedControl(), nullptr);
    EXPECT_EQ(window->focusWidget(), nullptr);
    // Typing now reaches no control.
    pressKey(Qt::Key_1, Qt::NoModifier);
    EXPECT_EQ(valueText(), QString());
}

TEST_F(KeyboardTest, ActivatingTheWindowAgainGivesNoControlTheFocusBack)
{
    showPanelOf(IDC_START_SPLIT);
    focusControl(IDC_VALUE);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    activateMainWindow();

    EXPECT_EQ(focusedControl(), nullptr);
    EXPECT_EQ(window->focusWidget(), nullptr);
}

TEST_F(KeyboardTest, AClickThatActivatesTheWindowGivesItsControlTheFocus)
{
    showPanelOf(IDC_START_SPLIT);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    click(IDC_VALUE);
    activateMainWindow();

    EXPECT_EQ(focusedControl(), control(IDC_VALUE));
}
