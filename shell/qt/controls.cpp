// The child controls of the main window, drawn with Qt widgets so that they look, behave
// and are announced as the Windows controls of their table row.
#include "shell/layout.h"
#include "shell/qt/backend.h"
#include "shell/shell.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QThread>
#include <QValidator>

#include <algorithm>
#include <cstring>

namespace {

const char controlIdProperty[] = "controlId";

// QLineEdit keeps this many pixels free on either side of its text.
constexpr int lineEditSideMargin = 2;

QColor colourOf(uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// A radio button whose check mark changes only when the window sets it: a click reports
// the command and leaves the mark alone.
class PlainRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// How an assistive tool sees a PlainRadioButton. Qt would announce a radio button that is
// not auto-exclusive as a check box; this one is a radio button with its checked state,
// and pressing it through the tool is a click, which the window decides on.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(QAbstractButton* radio) : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* accessibleRadioButton(const QString&, QObject* object)
{
    auto* radio = dynamic_cast<PlainRadioButton*>(object);
    return radio == nullptr ? nullptr : new RadioButtonAccessible(radio);
}

// The keys a Windows dialog would act on, in a window that has no dialog keyboard
// handling: Enter and Return press no button, not even the default one that has the
// focus, and Tab moves the focus nowhere. Space still presses a focused button.
class DialogKeysIgnored : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
        }
    }
};

// The width in pixels that a line edit shows text in, without scrolling.
double visibleTextWidth(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box).marginsRemoved(box.textMargins());
    return contents.width() - 2 * lineEditSideMargin;
}

// Accepts a text only when all of it, and the cursor after it, stays in view: the value
// box takes only as much as it can show, like an edit control that does not scroll.
class FitsWidthValidator : public QValidator {
public:
    explicit FitsWidthValidator(QLineEdit* box) : QValidator(box), box_(box) {}

    State validate(QString& text, int&) const override
    {
        return QFontMetricsF(box_->font()).horizontalAdvance(text) < visibleTextWidth(*box_) ? Acceptable : Invalid;
    }

private:
    QLineEdit* box_;
};

void paintBackground(QWidget* widget, uint32_t rgb)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colourOf(rgb));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A bordered text, each line centred and wrapped at the width of the box.
QWidget* makeStaticText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setIndent(0);
    paintBackground(label, controlFaceColour);
    return label;
}

QWidget* makeRadioButton(const QString& text, int id)
{
    QAccessible::installFactory(accessibleRadioButton);
    // The text is set once the button is whole: setting it makes Qt look up the button's
    // accessible interface, which it keeps, and inside the constructor the button is not
    // yet a PlainRadioButton.
    auto* radio = new PlainRadioButton;
    radio->setText(text);
    radio->setAutoExclusive(false);
    paintBackground(radio, controlFaceColour);
    QObject::connect(radio, &QAbstractButton::clicked, [id] { onCommand(id); });
    return radio;
}

// A single-line box with a thin border that takes any character.
QWidget* makeEditBox(const QString& text, int id)
{
    auto* box = new QLineEdit(text);
    box->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; background: %2; padding: 0px; }")
                           .arg(colourOf(borderColour).name(), colourOf(windowColour).name()));
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setValidator(new FitsWidthValidator(box));
    QObject::connect(box, &QLineEdit::textEdited, [id] { onCommand(id); });
    return box;
}

// A push button drawn as the default button, with the heavy frame of BS_DEFPUSHBUTTON.
QWidget* makePushButton(const QString& text, int id)
{
    auto* button = new QPushButton(text);
    button->setDefault(true);
    QObject::connect(button, &QAbstractButton::clicked, [id] { onCommand(id); });
    return button;
}

QWidget* makeControl(const ControlSpec& look)
{
    const QString text = QString::fromLocal8Bit(look.text);
    switch (look.kind) {
    case ControlKind::StaticText:
        return makeStaticText(text);
    case ControlKind::RadioButton:
        return makeRadioButton(text, look.id);
    case ControlKind::EditBox:
        return makeEditBox(text, look.id);
    case ControlKind::PushButton:
        return makePushButton(text, look.id);
    }
    return nullptr;
}

QString textOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

void applyText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

QWidget* clientArea(WindowHandle mainWindow)
{
    return qobject_cast<QMainWindow*>(static_cast<QWidget*>(mainWindow))->centralWidget();
}

QAbstractButton* findButton(WindowHandle mainWindow, int controlId)
{
    return qobject_cast<QAbstractButton*>(findControl(static_cast<QWidget*>(mainWindow), controlId));
}

// An edit box holds what the checked radio button beside it names, so an assistive tool
// announces it by that radio button's text ("Number of Parts" or "Part Size in KBs").
void nameEditBoxesByCheckedRadio(QWidget* client)
{
    const auto radios = client->findChildren<PlainRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    const auto checked =
        std::find_if(radios.begin(), radios.end(), [](const QAbstractButton* radio) { return radio->isChecked(); });
    const QString name = checked == radios.end() ? QString() : (*checked)->text().remove(QLatin1Char('&'));
    for (QLineEdit* box : client->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        box->setAccessibleName(name);
}

}  // namespace

QWidget* findControl(QWidget* mainWindow, int controlId)
{
    const auto children = clientArea(mainWindow)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->property(controlIdProperty).toInt() == controlId)
            return child;
    }
    return nullptr;
}

WindowHandle createControl(WindowHandle mainWindow, const ControlSpec& look)
{
    QWidget* control = makeControl(look);
    if (control == nullptr)
        return nullptr;
    control->setProperty(controlIdProperty, look.id);
    // No control takes the focus by itself, and the keys of a dialog do nothing.
    control->setFocusPolicy(Qt::ClickFocus);
    control->installEventFilter(new DialogKeysIgnored(control));
    QWidget* client = clientArea(mainWindow);
    control->setParent(client);
    control->setGeometry(look.x, look.y, look.width, look.height);
    control->show();
    nameEditBoxesByCheckedRadio(client);
    return control;
}

void destroyControl(WindowHandle control)
{
    delete static_cast<QWidget*>(control);
}

void setControlText(WindowHandle control, const char* text)
{
    auto* widget = static_cast<QWidget*>(control);
    if (widget == nullptr)
        return;
    const QString newText = QString::fromLocal8Bit(text);
    if (QThread::currentThread() == widget->thread()) {
        applyText(widget, newText);
        return;
    }
    // Carried out by the window thread when it next takes events, also in the event loop
    // of a modal box; this thread waits until it has been.
    QMetaObject::invokeMethod(
        widget, [widget, newText] { applyText(widget, newText); }, Qt::BlockingQueuedConnection);
}

void readControlText(WindowHandle control, char* buffer, int capacity)
{
    if (capacity <= 0)
        return;
    const QByteArray text = textOf(static_cast<QWidget*>(control)).toLocal8Bit();
    const auto length = std::min<qsizetype>(text.size(), capacity - 1);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
}

void setRadioChecked(WindowHandle mainWindow, int controlId, bool checked)
{
    QAbstractButton* radio = findButton(mainWindow, controlId);
    if (radio == nullptr)
        return;
    radio->setChecked(checked);
    nameEditBoxesByCheckedRadio(clientArea(mainWindow));
}

bool isRadioChecked(WindowHandle mainWindow, int controlId)
{
    const QAbstractButton* radio = findButton(mainWindow, controlId);
    return radio != nullptr && radio->isChecked();
}
