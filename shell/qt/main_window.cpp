// The main window: made with its client area, its menu bar, its close and its end.
#include "shell/layout.h"
#include "shell/qt/backend.h"
#include "shell/shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

namespace {

// The program's one top-level window. Every way of closing it (the close box, the window
// menu, Alt+F4, File > Exit) ends in closeEvent, which leaves the decision to onClose.
class MainWindow : public QMainWindow {
public:
    MainWindow() { setAcceptDrops(true); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        onClose();
    }

    // The window manager adds its frame only once the window is shown; the outer size,
    // frame included, is then brought to the intended one, once.
    void moveEvent(QMoveEvent* event) override
    {
        QMainWindow::moveEvent(event);
        keepOuterSize();
    }
    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        keepOuterSize();
    }

    // As a Win32 window that does nothing on WM_SETFOCUS, the window gives no control the
    // focus back when it is activated again, also when a message box closes. Qt would return
    // it to the control that had it last, so that control is forgotten as the window loses
    // the activation; a click that activates the window still gives its control the focus.
    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && !isActiveWindow())
            forgetFocusedControl();
    }

    // Files dragged from the desktop: the window takes a drag that brings a local file, and
    // hands the first file of a drop to the shell once the drop itself has ended, so that
    // a box the shell shows does not hold up the program the files came from.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!firstDroppedFile(event->mimeData()).isEmpty())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QByteArray path = firstDroppedFile(event->mimeData());
        if (path.isEmpty())
            return;
        event->acceptProposedAction();
        QMetaObject::invokeMethod(
            this, [path] { onFileGiven(path.constData()); }, Qt::QueuedConnection);
    }

private:
    // The first file a drag brings, in the system's encoding; empty when the first thing it
    // brings is not a file of this machine.
    static QByteArray firstDroppedFile(const QMimeData* data)
    {
        if (data == nullptr || !data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
            return {};
        return QFile::encodeName(data->urls().first().toLocalFile());
    }

    void forgetFocusedControl()
    {
        if (QWidget* control = focusWidget())
            control->clearFocus();
    }

    void keepOuterSize()
    {
        const QSize frame = frameGeometry().size() - size();
        if (outerSizeKept || (frame.width() == 0 && frame.height() == 0))
            return;
        outerSizeKept = true;
        resize(QSize(mainWindowWidth, mainWindowHeight) - frame);
    }

    bool outerSizeKept = false;
};

// The client area, painted like a Win32 window class with the COLOR_WINDOW brush.
QWidget* makeClientArea()
{
    auto* client = new QWidget;
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(windowColour)));
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    return client;
}

QMainWindow* asMainWindow(WindowHandle window)
{
    return qobject_cast<QMainWindow*>(static_cast<QWidget*>(window));
}

}  // namespace

QMainWindow* openMainWindow(const QStringList& fileArguments)
{
    // A machine without Times New Roman gets its metric twin from fonts-liberation.
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    // The program ends only through destroyMainWindow, never as a side effect of a hide.
    QApplication::setQuitOnLastWindowClosed(false);

    auto* window = new MainWindow;
    window->setObjectName(QString::fromLatin1(mainWindowClass));
    window->setWindowTitle(QString::fromLatin1(mainWindowTitle));
    window->setWindowIcon(QIcon(QStringLiteral(":/quorvanteline.ico")));
    window->setCentralWidget(makeClientArea());
    window->move(mainWindowX, mainWindowY);
    window->resize(mainWindowWidth, mainWindowHeight);

    onCreate(static_cast<QWidget*>(window));
    onStartup();
    window->show();
    if (!fileArguments.isEmpty())
        onFileGiven(QFile::encodeName(fileArguments.first()).constData());
    return window;
}

void buildMenuBar(WindowHandle mainWindow, const MenuItem* items, int itemCount)
{
    QMenuBar* bar = asMainWindow(mainWindow)->menuBar();
    QMenu* popup = nullptr;
    const char* popupTitle = nullptr;
    for (int index = 0; index < itemCount; ++index) {
        const MenuItem& item = items[index];
        if (popup == nullptr || qstrcmp(popupTitle, item.popupTitle) != 0) {
            popupTitle = item.popupTitle;
            popup = bar->addMenu(QString::fromLocal8Bit(item.popupTitle));
        }
        const int commandId = item.commandId;
        QAction* action = popup->addAction(QString::fromLocal8Bit(item.text));
        action->setData(commandId);
        action->setCheckable(item.checkable);
        // Qt toggles a checkable action itself; the shell alone decides its mark.
        QObject::connect(action, &QAction::triggered, [action, commandId](bool checked) {
            if (action->isCheckable())
                action->setChecked(!checked);
            onCommand(commandId);
        });
    }
}

void setMenuItemChecked(WindowHandle mainWindow, int commandId, bool checked)
{
    for (QAction* action : asMainWindow(mainWindow)->menuBar()->findChildren<QAction*>()) {
        if (action->isCheckable() && action->data().toInt() == commandId)
            action->setChecked(checked);
    }
}

void postCloseRequest(WindowHandle mainWindow)
{
    QCoreApplication::postEvent(static_cast<QWidget*>(mainWindow), new QCloseEvent);
}

// The window is hidden, not deleted: a status reporter may still be about to set the
// status text, and the process ends as soon as the event loop has returned.
void destroyMainWindow(WindowHandle mainWindow)
{
    static_cast<QWidget*>(mainWindow)->hide();
    QCoreApplication::exit(0);
}
