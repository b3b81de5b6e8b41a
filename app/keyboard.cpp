// One filter on the application sees each key before the focused control does, so that a key does
// the same thing wherever the focus is in the window, and the open list of answers too.
#include "keyboard.h"

#include "tourelix.h"

#include "lcl/widgets/announce.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

class KeyboardPlay : public QObject
{
public:
    explicit KeyboardPlay(TfTourelix &form) : m_form(form) { qApp->installEventFilter(this); }
    ~KeyboardPlay() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool inName = watched == m_form.edName1 || watched == m_form.edName2;
        // Asked first whether the focused control wants a key before any shortcut takes it: a
        // name being typed keeps every key, so no menu key fires from a name field.
        if (event->type() == QEvent::ShortcutOverride && inName) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Alt+letter opens a menu elsewhere; in a name it must not write its letter either.
        if (inName && (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::AltModifier) {
            key->accept();
            return true;
        }
        if (!act(static_cast<QWidget *>(watched), *key))
            return false;
        key->accept();
        return true;
    }

private:
    bool act(const QWidget *receiver, const QKeyEvent &key);
    // Whether a key `receiver` gets is the quiz's to play: in the window or its open list of answers,
    // neither a name being typed nor the menu bar, while the start button can be clicked.
    bool isPlayKey(const QWidget *receiver, bool inWindow) const;
    bool pauseOrStop(const QKeyEvent &key);
    bool chooseButton(int number);
    bool moveInList(int step);

    TfTourelix &m_form;
};

bool KeyboardPlay::act(const QWidget *receiver, const QKeyEvent &key)
{
    const bool inWindow = receiver->window() == &m_form;
    if (!isPlayKey(receiver, inWindow))
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (!m_form.btPause->isHidden() && inWindow && modifiers == Qt::NoModifier && pauseOrStop(key))
        return true;
    // French keyboards give the digits with Shift.
    if (key.key() >= Qt::Key_1 && key.key() <= Qt::Key_6 && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
        return chooseButton(key.key() - Qt::Key_0);
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
        return moveInList(-1);
    case Qt::Key_Down:
        return moveInList(+1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!inWindow) // the open list has already closed on its choice
            return false;
        // A held key must not race through the questions.
        if (!key.isAutoRepeat())
            m_form.btStart->click();
        return true;
    default:
        return false;
    }
}

bool KeyboardPlay::isPlayKey(const QWidget *receiver, bool inWindow) const
{
    const bool inOpenList = !inWindow && m_form.cobAnswers->view()->isVisible() &&
                            receiver->window() == m_form.cobAnswers->view()->window();
    if (!inWindow && !inOpenList)
        return false;
    // Names are typed in their fields, and the menu bar walks its menus with these keys.
    for (const QWidget *control : {receiver, static_cast<const QWidget *>(m_form.focusWidget())})
        if (control &&
            (control == m_form.edName1 || control == m_form.edName2 || qobject_cast<const QMenuBar *>(control)))
            return false;
    return m_form.btStart->isEnabled();
}

// During a show the start button says "Stop": the keys that would click it, or the focused button,
// pause and resume instead, and only Escape stops.
bool KeyboardPlay::pauseOrStop(const QKeyEvent &key)
{
    QPushButton *target = nullptr;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        target = m_form.btPause;
        break;
    case Qt::Key_Escape:
        target = m_form.btStart;
        break;
    default:
        return false;
    }
    // A held key must not flicker between pause and resumption.
    if (!key.isAutoRepeat())
        target->click();
    return true;
}

bool KeyboardPlay::chooseButton(int number)
{
    QRadioButton *button = m_form.rbAnswers[number - 1];
    if (!m_form.cobAnswers->isHidden() || button->isHidden() || !button->isEnabled())
        return false;
    // With the focus there a screen reader reads the chosen answer; when it is there already, it is told.
    const bool focused = button->hasFocus();
    button->setChecked(true);
    button->setFocus(Qt::ShortcutFocusReason);
    if (focused)
        Lcl::announce(&m_form, button->accessibleName());
    return true;
}

bool KeyboardPlay::moveInList(int step)
{
    QComboBox *list = m_form.cobAnswers;
    if (list->isHidden() || !list->isEnabled() || list->count() == 0)
        return false;
    const int index = qBound(0, list->currentIndex() + step, list->count() - 1);
    list->setCurrentIndex(index);
    QAbstractItemView *view = list->view();
    if (view->isVisible()) // the open list's highlight is what Return will choose
        view->setCurrentIndex(list->model()->index(index, list->modelColumn(), list->rootModelIndex()));
    else
        list->setFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace

std::unique_ptr<QObject> installKeyboardPlay(TfTourelix &form)
{
    for (int number = 1; number <= int(form.rbAnswers.size()); ++number)
        form.rbAnswers[number - 1]->setToolTip(QStringLiteral("Touche %1").arg(number));
    form.cobAnswers->setToolTip(QStringLiteral("Flèches haut et bas pour choisir"));
    form.btStart->setToolTip(QStringLiteral("Entrée (pendant le diaporama : Échap)"));
    form.btPause->setToolTip(QStringLiteral("Entrée ou Espace"));
    // A name typed, Return starts the quiz as the hint says; within a quiz it answers nothing from a name.
    for (QLineEdit *name : {form.edName1, form.edName2})
        QObject::connect(name, &QLineEdit::returnPressed, &form, [&form] {
            if (form.btStart->isEnabled() && form.btStart->text() == u"Départ")
                form.btStart->click();
        });
    return std::make_unique<KeyboardPlay>(form);
}
