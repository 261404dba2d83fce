/*
 * Checks how the window's controls appear to assistive tools. Each test opens a panel through the
 * WindowTest driver, then reads role, name and the checkable, checked and editable states from
 * QAccessible, comparing them with the texts the program shows. It also covers the value box's
 * name following the radio choice, pressing a radio through the tool's action interface, and a
 * message box being announced as an alert with its caption and text.
 */
#include "tests/qt/window_driver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMainWindow>

namespace {

// A control as an assistive tool reads it.
struct Announced {
    // The states default to false, so each expected value lists only the ones it needs set.
    QAccessible::Role role;
    QString name;
    bool checkable = false;
    bool checked = false;
    bool editable = false;
};

Announced announced(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    // A control with no valid interface becomes NoRole with a placeholder name. The comparison
    // then fails with a readable value instead of dereferencing null.
    if (face == nullptr || !face->isValid())
        return {QAccessible::NoRole, QStringLiteral("<no interface>")};
    const QAccessible::State state = face->state();
    // Qt's state bitfields are turned into bools so they compare directly with the expected flags.
    return {face->role(), face->text(QAccessible::Name), bool(state.checkable), bool(state.checked),
            bool(state.editable)};
}

void expectAnnounced(QWidget* control, const Announced& expected)
{
    // An ASSERT here returns only from this helper, so the checks below are skipped but the test
    // goes on.
    ASSERT_NE(control, nullptr);
    const Announced seen = announced(control);
    // Tags any failure with the control's expected name, to tell apart the several controls
    // checked in one test.
    SCOPED_TRACE(expected.name.toStdString());
    EXPECT_EQ(seen.role, expected.role);
    EXPECT_EQ(seen.name, expected.name);
    EXPECT_EQ(seen.checkable, expected.checkable);
    EXPECT_EQ(seen.checked, expected.checked);
    EXPECT_EQ(seen.editable, expected.editable);
}

// Converts the program's Latin-1 text constants for comparison with the QStrings Qt reports.
QString text(const char* programText)
{
    return QString::fromLatin1(programText);
}

}  // namespace

class AccessibilityTest : public WindowTest {
protected:
    void showSplitPanel()
    {
        // Writes a 100-byte file, chooses it and opens Split. The path is kept because the status
        // line shows it.
        chosen = dir.path("input.bin");
        writeFile(chosen, patternBytes(100));
        chooseFile(chosen);
        trigger("&Actions", "&Split");
    }

    std::string chosen;
};

TEST_F(AccessibilityTest, SplitPanelControlsAreAnnouncedAsWhatTheyAre)
{
    showSplitPanel();

    // By count starts checked. The value box takes its accessible name from the checked radio's
    // text.
    expectAnnounced(control(IDC_BY_COUNT), {QAccessible::RadioButton, text(countRadioText), true, true});
    expectAnnounced(control(IDC_BY_SIZE), {QAccessible::RadioButton, text(sizeRadioText), true, false});
    expectAnnounced(control(IDC_VALUE), {QAccessible::EditableText, text(countRadioText), false, false, true});
    expectAnnounced(control(IDC_START_SPLIT), {QAccessible::Button, text(startSplitText)});
    // The status shows the chosen path, converted from the local 8-bit encoding as the window
    // does.
    expectAnnounced(control(IDC_STATUS), {QAccessible::StaticText, QString::fromLocal8Bit(chosen.c_str())});
}

TEST_F(AccessibilityTest, RadioStatesAndTheValueBoxNameFollowTheChoice)
{
    showSplitPanel();

    // Choosing by size moves the check mark and renames the value box after the size radio.
    click(IDC_BY_SIZE);
    expectAnnounced(control(IDC_BY_COUNT), {QAccessible::RadioButton, text(countRadioText), true, false});
    expectAnnounced(control(IDC_BY_SIZE), {QAccessible::RadioButton, text(sizeRadioText), true, true});
    expectAnnounced(control(IDC_VALUE), {QAccessible::EditableText, text(sizeRadioText), false, false, true});

    click(IDC_BY_COUNT);
    expectAnnounced(control(IDC_VALUE), {QAccessible::EditableText, text(countRadioText), false, false, true});
}

// A tool presses a radio button as a click does: the window decides, so the radio is
// selected while idle and left alone while a job runs. It cannot toggle the mark itself.
TEST_F(AccessibilityTest, PressingARadioThroughTheToolGoesThroughTheWindow)
{
    showSplitPanel();
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(control(IDC_BY_SIZE))->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Pressing an unselected radio selects it and clears the other radio in its group.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(isChecked(IDC_BY_SIZE));
    EXPECT_FALSE(isChecked(IDC_BY_COUNT));

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(isChecked(IDC_BY_SIZE)) << "pressing the selected radio again leaves it selected";
}

TEST_F(AccessibilityTest, StartMergingAndTheStatusTextAreAnnouncedWithTheirTexts)
{
    showSplitPanel();
    trigger("&Actions", "&Merge");
    expectAnnounced(control(IDC_START_MERGE), {QAccessible::Button, text(startMergeText)});

    // Merging a plain file that is not part of a set is refused, and the status says so.
    click(IDC_START_MERGE);
    ASSERT_TRUE(waitForStatus(notMergeableText));
    expectAnnounced(control(IDC_STATUS), {QAccessible::StaticText, text(notMergeableText)});
}

TEST_F(AccessibilityTest, MessageBoxIsAnAlertWithItsCaptionAndText)
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    // The callback runs while the box is modal, so it reads the box's accessible role, name and
    // value before the box is answered.
    BoxAnswerer answerer(QMessageBox::Ok, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        role = face->role();
        name = face->text(QAccessible::Name);
        value = face->text(QAccessible::Value);
        return true;
    });
    trigger("&Actions", "&Split");  // refused: no file is chosen

    // Exactly one box must appear, or the captured role and texts would belong to some other box.
    ASSERT_EQ(answerer.answered(), 1);
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_EQ(name, text(errorCaption));
    EXPECT_EQ(value, text(noFileText));
}
