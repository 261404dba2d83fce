/*
 * Implements the window-system functions the shell calls as an in-memory fake, kept in one global
 * FakeWindowSystem under one mutex. Each call appends a line to a log and updates fake controls,
 * fonts and a menu bar; test helpers read copies of that state under the same lock.
 * resetFakeWindowSystem makes its caller the window thread. setControlText from any other thread
 * is queued, and its sender blocks until the window thread carries it out in takeMessages, in a
 * modal call or while joinFakeThreads waits. startThread runs worker procedures on real threads
 * that joinFakeThreads later joins, and posted close requests wait in a counter until takeMessages
 * hands them to onClose.
 */
#include "tests/shell/fake_window_system.h"

#include "common/job_state.h"
#include "engine/workers.h"
#include "shell/shell.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A text sent from another thread, waiting for the window thread; its sender blocks on `done`.
struct SentText {
    // The sender keeps this on its stack and the queue holds its address, so it is valid only
    // until done is set and the sender returns.
    FakeControl* control;
    std::string text;
    bool done = false;
};

struct FakeWindowSystem {
    std::mutex lock;
    std::condition_variable changed;
    // Calls made on this thread act at once; setControlText from any other thread is queued
    // instead.
    std::thread::id windowThread;
    std::filesystem::path executableDirectory;
    FakeScript script;

    // Controls stay owned here until reset; destroying one only marks it, so handles the shell
    // still holds stay valid.
    std::vector<std::unique_ptr<FakeControl>> controls;
    std::vector<std::unique_ptr<FakeFont>> fonts;
    std::vector<FakeMenuItem> menuBar;
    std::vector<std::string> log;
    std::vector<FakeMessage> messages;
    std::vector<FakeThreadStart> threadStarts;
    std::vector<std::string> dialogStartPaths;
    std::vector<std::string> desktopOpens;
    bool mainWindowDestroyed = false;
    int closeRequests = 0;

    std::deque<SentText*> sentTexts;
    std::vector<std::thread> threads;
    // Counts started threads that have not returned; it rises under the lock before the thread
    // exists, so joinFakeThreads cannot miss one.
    int runningThreads = 0;
    // Worker sleeps are counted rather than logged, which lets a test wait until a worker has
    // reached its loop.
    int sleepsOffWindowThread = 0;
};

FakeWindowSystem fake;
// Stands for the main window; only its address matters.
int mainWindowObject = 0;

// Waits give up after one minute so that a stuck test fails instead of hanging.
constexpr auto hangLimit = std::chrono::minutes(1);

bool onWindowThread()
{
    return std::this_thread::get_id() == fake.windowThread;
}

// The caller holds fake.lock.
void record(std::string line)
{
    fake.log.push_back(std::move(line));
}

int idOf(WindowHandle control)
{
    // A null handle shows as id 0 in log lines.
    return control == nullptr ? 0 : static_cast<FakeControl*>(control)->created.id;
}

std::string fontName(FontHandle font)
{
    // Fonts are numbered from 1 in creation order, so the first font created is logged as "font1".
    return font == nullptr ? "no font" : "font" + std::to_string(static_cast<FakeFont*>(font)->number);
}

// Only radio buttons match, so setRadioChecked ignores any other kind of control with the same id.
FakeControl* liveRadio(int controlId)
{
    for (auto& control : fake.controls) {
        if (!control->destroyed && control->created.id == controlId &&
            control->created.kind == ControlKind::RadioButton)
            return control.get();
    }
    return nullptr;
}

// The window thread carries out the queued sent texts. The caller holds fake.lock.
int carryOutSentTexts()
{
    int carriedOut = 0;
    while (!fake.sentTexts.empty()) {
        SentText* sent = fake.sentTexts.front();
        fake.sentTexts.pop_front();
        record("sent setControlText " + std::to_string(idOf(sent->control)) + " " + sent->text);
        if (sent->control != nullptr && !sent->control->destroyed)
            sent->control->text = sent->text;
        sent->done = true;
        ++carriedOut;
    }
    fake.changed.notify_all();
    return carriedOut;
}

// Matches by function address, so only the three known workers get names and anything else is
// logged as "other".
const char* procedureName(uint32_t (*procedure)(void*))
{
    if (procedure == splitWorker)
        return "splitWorker";
    if (procedure == mergeWorker)
        return "mergeWorker";
    if (procedure == statusReporter)
        return "statusReporter";
    return "other";
}

}  // namespace

WindowHandle fakeMainWindow()
{
    return &mainWindowObject;
}

void joinFakeThreads()
{
    // The loop serves sent texts while it waits, because a worker blocked in setControlText needs
    // the window thread. Joining happens after the lock is dropped, since each finishing thread
    // takes the lock to lower runningThreads.
    std::vector<std::thread> finished;
    {
        std::unique_lock<std::mutex> guard(fake.lock);
        while (fake.runningThreads > 0) {
            carryOutSentTexts();
            fake.changed.wait(guard, [] { return fake.runningThreads == 0 || !fake.sentTexts.empty(); });
        }
        finished.swap(fake.threads);
    }
    for (std::thread& thread : finished)
        thread.join();
}

void resetFakeWindowSystem(const std::filesystem::path& executableDirectory)
{
    // Threads from the previous test are joined first, so none writes into the state being
    // cleared.
    joinFakeThreads();
    std::lock_guard<std::mutex> guard(fake.lock);
    fake.windowThread = std::this_thread::get_id();
    fake.executableDirectory = executableDirectory;
    fake.script = FakeScript{};
    fake.controls.clear();
    fake.fonts.clear();
    fake.menuBar.clear();
    fake.log.clear();
    fake.messages.clear();
    fake.threadStarts.clear();
    fake.dialogStartPaths.clear();
    fake.desktopOpens.clear();
    fake.mainWindowDestroyed = false;
    fake.closeRequests = 0;
    fake.sleepsOffWindowThread = 0;
}

FakeScript& fakeScript()
{
    // Returned without the lock, while the fake functions read it under the lock.
    return fake.script;
}

std::vector<std::string> fakeLog()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.log;
}

// Messages are cleared too, so fakeMessages counts only what came after.
void clearFakeLog()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    fake.log.clear();
    fake.messages.clear();
}

std::vector<FakeMessage> fakeMessages()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.messages;
}

std::vector<FakeMenuItem> fakeMenuBar()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.menuBar;
}

std::vector<FakeThreadStart> fakeThreadStarts()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.threadStarts;
}

// The first live control with the id wins and destroyed ones are skipped, so a rebuilt panel's new
// control is found.
FakeControl* liveControl(int controlId)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    for (auto& control : fake.controls) {
        if (!control->destroyed && control->created.id == controlId)
            return control.get();
    }
    return nullptr;
}

// Destroyed controls are included.
std::vector<FakeControl*> allControls()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    std::vector<FakeControl*> result;
    for (auto& control : fake.controls)
        result.push_back(control.get());
    return result;
}

FakeFont* fakeFont(FontHandle font)
{
    return static_cast<FakeFont*>(font);
}

std::string statusTextNow()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return statusText == nullptr ? std::string() : static_cast<FakeControl*>(statusText)->text;
}

// The lookup comes before the lock because liveControl takes the same non-recursive mutex. The
// text is written directly, with no log line, as a user typing.
void typeInto(int controlId, const std::string& text)
{
    FakeControl* control = liveControl(controlId);
    std::lock_guard<std::mutex> guard(fake.lock);
    if (control != nullptr)
        control->text = text;
}

// The lock is released around onClose because it calls back into askYesNo and destroyMainWindow,
// which take it. Each posted request yields one onClose call; the return value counts only the
// texts carried out.
int takeMessages()
{
    std::unique_lock<std::mutex> guard(fake.lock);
    const int carriedOut = carryOutSentTexts();
    while (fake.closeRequests > 0) {
        --fake.closeRequests;
        guard.unlock();
        onClose();
        guard.lock();
    }
    return carriedOut;
}

bool waitForSentTextAndTakeMessages()
{
    {
        std::unique_lock<std::mutex> guard(fake.lock);
        // False when no text is queued within a minute; otherwise the queued texts and posted
        // closes are handled as in takeMessages.
        if (!fake.changed.wait_for(guard, hangLimit, [] { return !fake.sentTexts.empty(); }))
            return false;
    }
    takeMessages();
    return true;
}

std::vector<std::string> openDialogStartPaths()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.dialogStartPaths;
}

std::vector<std::string> openedWithDesktop()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.desktopOpens;
}

bool mainWindowDestroyed()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.mainWindowDestroyed;
}

int sleepsOffWindowThread()
{
    std::lock_guard<std::mutex> guard(fake.lock);
    return fake.sleepsOffWindowThread;
}

bool waitForSleepsOffWindowThread(int count)
{
    std::unique_lock<std::mutex> guard(fake.lock);
    // False when fewer than `count` worker sleeps have begun after a minute.
    return fake.changed.wait_for(guard, hangLimit, [count] { return fake.sleepsOffWindowThread >= count; });
}

// The window system's functions, as the shell logic calls them.

void buildMenuBar(WindowHandle, const MenuItem* items, int itemCount)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("buildMenuBar");
    for (int index = 0; index < itemCount; ++index)
        fake.menuBar.push_back(
            {items[index].popupTitle, items[index].text, items[index].commandId, items[index].checkable});
}

// Only checkable items with the id change, but the call is logged even when none matches.
void setMenuItemChecked(WindowHandle, int commandId, bool checked)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("setMenuItemChecked " + std::to_string(commandId) + " " + (checked ? "1" : "0"));
    for (FakeMenuItem& item : fake.menuBar) {
        if (item.commandId == commandId && item.checkable)
            item.checked = checked;
    }
}

// The returned handle is the FakeControl's address, and its text starts as the spec's text.
WindowHandle createControl(WindowHandle, const ControlSpec& look)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("createControl " + std::to_string(look.id));
    auto control = std::make_unique<FakeControl>();
    control->created = look;
    control->text = look.text;
    fake.controls.push_back(std::move(control));
    return fake.controls.back().get();
}

void destroyControl(WindowHandle control)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("destroyControl " + std::to_string(idOf(control)));
    if (control != nullptr)
        static_cast<FakeControl*>(control)->destroyed = true;
}

FontHandle createFont(const FontSpec& look)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    auto font = std::make_unique<FakeFont>();
    font->created = look;
    font->number = static_cast<int>(fake.fonts.size()) + 1;
    record("createFont " + std::to_string(look.height) + " " + std::to_string(look.weight) + " " +
           (look.italic ? "italic" : "upright") + " " + fontName(font.get()));
    fake.fonts.push_back(std::move(font));
    return fake.fonts.back().get();
}

void setControlFont(WindowHandle control, FontHandle font)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("setControlFont " + std::to_string(idOf(control)) + " " + fontName(font));
    if (control != nullptr)
        static_cast<FakeControl*>(control)->font = font;
}

void destroyFont(FontHandle font)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("destroyFont " + fontName(font));
    if (font != nullptr)
        static_cast<FakeFont*>(font)->destroyed = true;
}

// On the window thread the text applies at once. From any other thread the address of a stack
// SentText is queued, the window thread is woken, and the sender waits, lock released, until done.
void setControlText(WindowHandle control, const char* text)
{
    std::unique_lock<std::mutex> guard(fake.lock);
    auto* target = static_cast<FakeControl*>(control);
    if (onWindowThread()) {
        record("setControlText " + std::to_string(idOf(control)) + " " + text);
        if (target != nullptr && !target->destroyed)
            target->text = text;
        return;
    }
    SentText sent{target, text};
    fake.sentTexts.push_back(&sent);
    fake.changed.notify_all();
    fake.changed.wait(guard, [&sent] { return sent.done; });
}

void readControlText(WindowHandle control, char* buffer, int capacity)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("readControlText " + std::to_string(idOf(control)));
    const std::string text = control == nullptr ? std::string() : static_cast<FakeControl*>(control)->text;
    // At most capacity - 1 characters are copied and the buffer is always terminated: capacity 4
    // with text "12345" yields "123".
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void setRadioChecked(WindowHandle, int controlId, bool checked)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("setRadioChecked " + std::to_string(controlId) + " " + (checked ? "1" : "0"));
    if (FakeControl* radio = liveRadio(controlId))
        radio->checked = checked;
}

bool isRadioChecked(WindowHandle, int controlId)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("isRadioChecked " + std::to_string(controlId));
    const FakeControl* radio = liveRadio(controlId);
    return radio != nullptr && radio->checked;
}

void showMessage(WindowHandle, const char* text, const char* caption, MessageIcon icon)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    // Any icon other than Exclamation is logged as Information.
    const std::string kind = icon == MessageIcon::Exclamation ? "Exclamation" : "Information";
    record("showMessage " + std::string(caption) + " " + kind + " " + text);
    fake.messages.push_back({text, caption, kind});
    // While the box is up, texts sent from workers are carried out, so a worker waiting in
    // setControlText is not left blocked.
    carryOutSentTexts();  // the box's own message loop
}

bool askYesNo(WindowHandle, const char* text, const char* caption)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("askYesNo " + std::string(caption) + " " + text);
    fake.messages.push_back({text, caption, "YesNo"});
    carryOutSentTexts();
    return fake.script.yesNoAnswer;
}

bool runOpenDialog(WindowHandle, char* path)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("runOpenDialog");
    // The buffer's current content is recorded as the start path before it is overwritten.
    fake.dialogStartPaths.emplace_back(path);
    carryOutSentTexts();
    // A dialog that fails may leave anything in the buffer.
    const std::string result =
        fake.script.openDialogAccepts ? fake.script.openDialogPath : "left by a cancelled dialog";
    // Copies at most pathCapacity - 1 characters and terminates, so the buffer must hold
    // pathCapacity bytes; a cancel writes a non-empty marker instead of a path.
    std::strncpy(path, result.c_str(), pathCapacity - 1);
    path[pathCapacity - 1] = '\0';
    return fake.script.openDialogAccepts;
}

void openWithDesktop(const char* path)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record(std::string("openWithDesktop ") + path);
    fake.desktopOpens.emplace_back(path);
}

void reportOnTerminal(const char* line)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record(std::string("reportOnTerminal ") + line);
}

bool executablePath(char* buffer, int capacity)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("executablePath");
    // Only the directory comes from reset; the file name is fixed.
    std::filesystem::path program = fake.executableDirectory / "Quorvanteline.exe";
    const std::string full = program.make_preferred().string();
    // False when the path and its terminator do not fit, leaving the buffer untouched.
    if (full.size() + 1 > static_cast<std::size_t>(capacity))
        return false;
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return true;
}

bool startThread(uint32_t (*procedure)(void*), void* argument)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record(std::string("startThread ") + procedureName(procedure));
    // The idle flag and jobsStarted are recorded at the moment of the start, so tests can check
    // what the shell set before starting a worker.
    fake.threadStarts.push_back({procedureName(procedure), jobState.idle.load(), jobState.jobsStarted.load()});
    // A scripted failure is counted down and creates no thread.
    if (fake.script.threadStartsThatFail > 0) {
        --fake.script.threadStartsThatFail;
        return false;
    }
    // The scripted delay applies only to workers, never to statusReporter.
    const int delay = procedure == statusReporter ? 0 : fake.script.workerStartDelayMilliseconds;
    ++fake.runningThreads;
    fake.threads.emplace_back([procedure, argument, delay] {
        if (delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        procedure(argument);
        std::lock_guard<std::mutex> ended(fake.lock);
        --fake.runningThreads;
        fake.changed.notify_all();
    });
    return true;
}

void sleepMilliseconds(int milliseconds)
{
    {
        std::lock_guard<std::mutex> guard(fake.lock);
        // Only window-thread sleeps are logged, so the log does not depend on how often a worker
        // loops.
        if (onWindowThread()) {
            record("sleepMilliseconds " + std::to_string(milliseconds));
        } else {
            ++fake.sleepsOffWindowThread;
            fake.changed.notify_all();
        }
    }
    // The real sleep happens outside the lock, so other threads keep going.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void postCloseRequest(WindowHandle)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("postCloseRequest");
    // Only counted here; takeMessages delivers it later, so after IDM_EXIT the window still
    // exists.
    ++fake.closeRequests;
}

void destroyMainWindow(WindowHandle)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("destroyMainWindow");
    fake.mainWindowDestroyed = true;
}

bool fallbackHelpFolder(char* buffer, int capacity)
{
    std::lock_guard<std::mutex> guard(fake.lock);
    record("fallbackHelpFolder");
    const std::string& folder = fake.script.fallbackHelpFolder;
    // False when the scripted folder is empty or does not fit with its terminator; otherwise it is
    // copied with the terminator.
    if (folder.empty() || folder.size() + 1 > static_cast<std::size_t>(capacity))
        return false;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}
