#include "tests/qt/window_driver.h"

#include "common/job_state.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

namespace {

// What a key does to the control that has the focus, as in a Win32 window without dialog
// keyboard handling.
enum class Effect {
    Nothing,         // no command, no text, and the focus stays where it was
    SelectsRadio,    // the radio button is pressed, and the window selects it
    TypesBlank,      // the value box takes the character
    PressesButton,   // the Start button is pressed
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int focused;  // the control that has the focus
    Effect effect;
};

// A failing case is named by its row.
void PrintTo(const KeyCase& key, std::ostream* out)
{
    *out << key.name;
}

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;

const KeyCase keyCases[] = {
    {"ReturnOnRadio", Qt::Key_Return, none, IDC_BY_SIZE, Effect::Nothing},
    {"EnterOnRadio", Qt::Key_Enter, Qt::KeypadModifier, IDC_BY_SIZE, Effect::Nothing},
    {"SpaceOnRadio", Qt::Key_Space, none, IDC_BY_SIZE, Effect::SelectsRadio},
    {"TabOnRadio", Qt::Key_Tab, none, IDC_BY_SIZE, Effect::Nothing},
    {"BacktabOnRadio", Qt::Key_Backtab, Qt::ShiftModifier, IDC_BY_SIZE, Effect::Nothing},
    {"ReturnOnValueBox", Qt::Key_Return, none, IDC_VALUE, Effect::Nothing},
    {"EnterOnValueBox", Qt::Key_Enter, Qt::KeypadModifier, IDC_VALUE, Effect::Nothing},
    {"SpaceOnValueBox", Qt::Key_Space, none, IDC_VALUE, Effect::TypesBlank},
    {"TabOnValueBox", Qt::Key_Tab, none, IDC_VALUE, Effect::Nothing},
    {"BacktabOnValueBox", Qt::Key_Backtab, Qt::ShiftModifier, IDC_VALUE, Effect::Nothing},
    {"ReturnOnStartSplitting", Qt::Key_Return, none, IDC_START_SPLIT, Effect::Nothing},
    {"EnterOnStartSplitting", Qt::Key_Enter, Qt::KeypadModifier, IDC_START_SPLIT, Effect::Nothing},
    {"SpaceOnStartSplitting", Qt::Key_Space, none, IDC_START_SPLIT, Effect::PressesButton},
    {"TabOnStartSplitting", Qt::Key_Tab, none, IDC_START_SPLIT, Effect::Nothing},
    {"BacktabOnStartSplitting", Qt::Key_Backtab, Qt::ShiftModifier, IDC_START_SPLIT, Effect::Nothing},
    {"ReturnOnStartMerging", Qt::Key_Return, none, IDC_START_MERGE, Effect::Nothing},
    {"EnterOnStartMerging", Qt::Key_Enter, Qt::KeypadModifier, IDC_START_MERGE, Effect::Nothing},
    {"SpaceOnStartMerging", Qt::Key_Space, none, IDC_START_MERGE, Effect::PressesButton},
    {"TabOnStartMerging", Qt::Key_Tab, none, IDC_START_MERGE, Effect::Nothing},
    {"BacktabOnStartMerging", Qt::Key_Backtab, Qt::ShiftModifier, IDC_START_MERGE, Effect::Nothing},
};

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
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(window->windowHandle(), key, modifiers); }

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
    const KeyCase& key = GetParam();
    showPanelOf(key.focused);
    focusControl(key.focused);
    const QString statusBefore = statusText();

    const std::vector<SeenBox> boxes = answeringBoxes([&] { pressKey(key.key, key.modifiers); });

    const bool pressed = key.effect == Effect::PressesButton;
    if (pressed && key.focused == IDC_START_SPLIT) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, emptyValueText);  // the value rules refuse the empty box
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    if (pressed && key.focused == IDC_START_MERGE) {
        EXPECT_TRUE(waitForStatus(notMergeableText)) << statusText().toStdString();
    } else {
        EXPECT_EQ(statusText(), statusBefore);
    }
    if (key.focused != IDC_START_MERGE) {
        EXPECT_EQ(isChecked(IDC_BY_SIZE), key.effect == Effect::SelectsRadio);
        EXPECT_EQ(isChecked(IDC_BY_COUNT), key.effect != Effect::SelectsRadio);
        EXPECT_EQ(valueText(), key.effect == Effect::TypesBlank ? QStringLiteral(" ") : QString());
    }
    if (!pressed) {
        EXPECT_EQ(focusedControl(), control(key.focused));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKeyOnEveryKindOfControl, KeyOnControlTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
