/*
 * Drives the Qt main window for the GUI tests: menu items are triggered by their text, controls
 * are found by id, and clicks and keys are sent through QTest. Message boxes and the open dialog
 * run their own event loops inside the call that opens them. A 5 ms QTimer, started before the
 * action, therefore polls the active modal widget and answers it from within that loop. WindowTest
 * opens the window in SetUp; TearDown waits for the shared jobState to report idle, then hides the
 * window. JobGate holds opens of one path until it is released or destroyed.
 */
#include "tests/qt/window_driver.h"

#include "common/job_state.h"
#include "faulty_file_calls.h"
#include "shell/qt/backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QUrl>

namespace {

constexpr int pollMilliseconds = 5;
// How long a box may stay unanswered because its `ready` does not hold: one minute.
constexpr int patienceTicks = 60000 / pollMilliseconds;

// Returns the menu of the first menu bar entry whose text matches exactly, ampersand included, or
// nullptr.
QMenu* popupNamed(QMainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

}  // namespace

// The timer starts at construction, so the answerer sees boxes opened by whatever runs while it
// lives. Polls happen only while some event loop processes timers.
BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton answer, std::function<bool()> ready)
    : answer_(answer), ready_(std::move(ready))
{
    QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
    poll_.start(pollMilliseconds);
}

// On each poll, a modal dialog that is not a message box fails the test and is rejected, so the
// test cannot hang. A newly seen box is recorded once and its wait count reset. While ready_ is
// false the answer is held back for at most patienceTicks polls (12000 polls of 5 ms); after that
// the box is answered anyway and a failure is added.
void BoxAnswerer::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr && qobject_cast<QDialog*>(modal) != nullptr && modal->isVisible()) {
        ADD_FAILURE() << "a dialog opened where only message boxes were expected";
        qobject_cast<QDialog*>(modal)->reject();
        return;
    }
    if (box == nullptr || !box->isVisible())
        return;
    if (box != current_) {
        current_ = box;
        ticksWaited_ = 0;
        seen_.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons()});
    }
    if (ready_ && !ready_() && ++ticksWaited_ < patienceTicks)
        return;
    if (ready_ && !ready_())
        ADD_FAILURE() << "a box was answered before the test's condition held";
    QAbstractButton* button = box->button(answer_);
    // Without the expected button, the first button is clicked instead, so the box still closes.
    if (button == nullptr) {
        ADD_FAILURE() << "the box \"" << box->text().toStdString() << "\" has not the expected button";
        button = box->buttons().value(0);
    }
    ++answered_;
    // current_ is cleared before the click, so the next box seen is recorded even if it has the
    // same address.
    current_ = nullptr;
    button->click();
}

std::vector<SeenBox> answeringBoxes(const std::function<void()>& action, QMessageBox::StandardButton answer)
{
    // The answerer lives through the whole action, so boxes that open and close inside it are
    // recorded in order. Boxes opened after the action returns are not answered here.
    BoxAnswerer answerer(answer);
    action();
    return answerer.seen();
}

SeenDialog answeringOpenDialog(const std::function<void()>& action, const std::string& path)
{
    // seen keeps shown false when no dialog appears, which the EXPECT below reports.
    SeenDialog seen;
    QPointer<QFileDialog> answered;
    int pollsSinceAnswer = 0;
    // The dialog is answered again while it lives on: an answer that came while the dialog
    // was being shown, before its own event loop ran, closes it without ending that loop.
    // Once the loop has ended the dialog is gone before the next poll can run.
    const auto answer = [&](QFileDialog* dialog) {
        answered = dialog;
        pollsSinceAnswer = 0;
        if (path.empty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(QFile::decodeName(path.c_str()));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog checks the choice first
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // After an answer, the polls count up and every fourth one (20 ms) answers the same dialog
        // again, for as long as the QPointer says it still exists. Only the first visible dialog
        // is recorded and answered.
        if (!answered.isNull()) {
            if (++pollsSinceAnswer >= 4)
                answer(answered.data());
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || seen.shown)
            return;
        // The offered file is the dialog's first preselected file, or an empty string when it has
        // none.
        seen = {true, dialog->selectedFiles().value(0), dialog->fileMode() == QFileDialog::ExistingFile,
                dialog->parentWidget()};
        answer(dialog);
    });
    poll.start(pollMilliseconds);
    action();
    EXPECT_TRUE(seen.shown) << "no open dialog was shown";
    return seen;
}

bool waitFor(const std::function<bool()>& condition)
{
    // Processes events while it waits, for up to one minute, and returns whether the condition
    // held.
    return QTest::qWaitFor(condition, 60000);
}

void WindowTest::SetUp()
{
    window = openMainWindow();
}

// The window is hidden, never deleted: the shell's panel handles may still name its
// controls until the next window builds a panel and destroys them.
void WindowTest::TearDown()
{
    // Waiting for the job and then processing pending events lets queued results reach the window
    // before it is hidden.
    EXPECT_TRUE(waitFor([] { return jobState.idle.load(); })) << "a job was still running";
    QCoreApplication::processEvents();
    window->hide();
}

void WindowTest::trigger(const char* popup, const char* item)
{
    // ASSERT_NE and FAIL return only from this void helper; the calling test goes on unless it
    // checks for a fatal failure.
    QMenu* menu = popupNamed(window, QString::fromLatin1(popup));
    ASSERT_NE(menu, nullptr) << popup;
    for (QAction* action : menu->actions()) {
        if (action->text() == QString::fromLatin1(item)) {
            action->trigger();
            return;
        }
    }
    FAIL() << "no menu item " << item;
}

std::vector<SeenBox> WindowTest::triggerAnswering(const char* popup, const char* item)
{
    return answeringBoxes([&] { trigger(popup, item); });
}

void WindowTest::chooseFile(const std::string& path)
{
    answeringOpenDialog([&] { trigger("&File", "&Open"); }, path);
}

QWidget* WindowTest::control(int controlId) const
{
    return findControl(window, controlId);
}

void WindowTest::click(int controlId)
{
    QWidget* target = control(controlId);
    ASSERT_NE(target, nullptr) << "no control " << controlId;
    QTest::mouseClick(target, Qt::LeftButton);
}

std::vector<SeenBox> WindowTest::clickAnswering(int controlId)
{
    return answeringBoxes([&] { click(controlId); });
}

// Both events are sent directly to the window at its centre. The drop is sent only when the drag
// enter was accepted, and the result tells whether the window took the drop.
bool WindowTest::dropFiles(const std::vector<std::string>& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPoint middle = window->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

void WindowTest::typeValue(const QString& text)
{
    QWidget* box = control(IDC_VALUE);
    ASSERT_NE(box, nullptr) << "no value box";
    // The keys are sent to the box itself, so this does not need the box to have the focus.
    QTest::keyClicks(box, text);
}

QString WindowTest::valueText() const
{
    const auto* box = qobject_cast<QLineEdit*>(control(IDC_VALUE));
    return box == nullptr ? QString() : box->text();
}

QString WindowTest::statusText() const
{
    return qobject_cast<QLabel*>(control(IDC_STATUS))->text();
}

// A missing control reads as unchecked, so a check made after the panel changed gives false
// instead of dereferencing null.
bool WindowTest::isChecked(int controlId) const
{
    const auto* radio = qobject_cast<QAbstractButton*>(control(controlId));
    return radio != nullptr && radio->isChecked();
}

bool WindowTest::waitForStatus(const QString& text)
{
    return waitFor([&] { return statusText() == text; });
}

// The count radio is the panel's default, so only the size choice needs a click; the value is
// typed last.
void WindowTest::prepareSplit(const std::string& path, bool byCount, const QString& value)
{
    chooseFile(path);
    trigger("&Actions", "&Split");
    if (!byCount)
        click(IDC_BY_SIZE);
    typeValue(value);
}

JobGate::JobGate(std::string path, std::optional<std::string> feed) : path_(std::move(path)), feed_(std::move(feed))
{
    // Opens of path_ are held from construction on.
    holdOpensOf(path_);
}

// The release runs only once. The feed text, if any, is written before the held opens go on, so a
// job let through opens a file that already holds it.
void JobGate::release()
{
    if (released_)
        return;
    released_ = true;
    if (feed_)
        writeFile(path_, *feed_);
    releaseHeldOpens();
}

// A job that is still held is let through, so that no thread waits for ever.
JobGate::~JobGate()
{
    release();
}
