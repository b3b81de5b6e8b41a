/*
 * Presents the map to screen readers as a list whose items are its marks. Once the factory is
 * installed, Qt asks it for a MapView's interface, and that interface creates one item per mark on
 * demand. Items store no more than the view and an index and ask the view for everything else, so
 * they follow its current state. Moves between marks are sent as focus events on the view with a
 * child index, while reaching the edge is announced as text.
 */
#include "mapaccessible.h"

#include "lcl/widgets/announce.h"
#include "mapview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

// A mark's room around its centre for a screen reader's magnifier or mouse review, in pixels.
constexpr int MarkReach = 8;

// Empty for a plain mark, which the description then leaves out.
QString kindText(MarkKind kind)
{
    switch (kind) {
    case MarkKind::Right:
        return QStringLiteral("bonne réponse");
    case MarkKind::Wrong:
        return QStringLiteral("réponse fausse");
    case MarkKind::Plain:
        break;
    }
    return {};
}

// Stands for a position in the view's list, not for one particular mark: if the marks are
// replaced, the same object describes whichever now has that index.
class MarkAccessible : public QAccessibleInterface
{
public:
    MarkAccessible(MapView *view, int index) : m_view(view), m_index(index) {}

    // False once the view is destroyed, as QPointer then reads null, or once the list has become
    // too short for this index. The methods that read a mark check this first.
    bool isValid() const override { return m_view && m_index < m_view->markCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return m_view->markName(m_index);
        // With label "A", a wrong answer and description "B", this reads "A : réponse fausse. B";
        // empty parts disappear along with their separators.
        case QAccessible::Description: {
            // The label drawn beside the mark (whose answer it is) is said first.
            QString said = kindText(m_view->markKind(m_index));
            const QString label = m_view->markLabel(m_index), description = m_view->markDescription(m_index);
            if (!label.isEmpty())
                said = said.isEmpty() ? label : label + QStringLiteral(" : ") + said;
            if (said.isEmpty())
                return description;
            return description.isEmpty() ? said : said + QStringLiteral(". ") + description;
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QPoint centre = m_view->mapToGlobal(m_view->markPosition(m_index)).toPoint();
        // The odd size keeps the centre pixel in the middle: a centre at (100, 50) gives 17 pixels
        // from 92 to 108 across and 42 to 58 down.
        return {centre - QPoint(MarkReach, MarkReach), QSize(2 * MarkReach + 1, 2 * MarkReach + 1)};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // The chosen mark stays selected when the view loses the keyboard focus, but counts as
        // focused only while the view has it.
        const bool chosen = m_view->chosen() == m_index;
        state.selected = chosen;
        state.focused = chosen && m_view->hasFocus();
        state.invisible = !m_view->isVisible();
        return state;
    }

private:
    QPointer<MapView> m_view;
    int m_index;
};

class MapAccessible : public QAccessibleWidget
{
public:
    explicit MapAccessible(MapView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~MapAccessible() override
    {
        // The marks are registered with QAccessible under their own ids and have no QObject whose
        // end would remove them, so they are deleted here with the map.
        for (const QAccessible::Id id : std::as_const(m_marks))
            QAccessible::deleteAccessibleInterface(id);
    }

    // While a castle is placed the marks are hidden, from the screen reader too.
    int childCount() const override { return view()->isPlacing() ? 0 : view()->markCount(); }
    QAccessibleInterface *child(int index) const override
    {
        // childCount() is 0 during placement, so this refuses every index then, as it does a
        // negative one.
        if (index < 0 || index >= childCount())
            return nullptr;
        // One interface a mark for the map's life, so that events and queries name the same object.
        if (const auto found = m_marks.constFind(index); found != m_marks.cend())
            return QAccessible::accessibleInterface(*found);
        // Registering hands the object to QAccessible's cache, and only the id is kept here. The
        // hash is mutable because this const query fills it.
        auto *mark = new MarkAccessible(view(), index);
        m_marks.insert(index, QAccessible::registerAccessibleInterface(mark));
        return mark;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searches only the interfaces already created. One whose mark is now hidden or gone
        // yields -1, in step with childCount().
        for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The index goes on unchecked because child() does the range test and returns null outside
        // it; focusChild() relies on the same test.
        return child(view()->markAt(view()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override { return view()->hasFocus() ? child(view()->chosen()) : nullptr; }

private:
    MapView *view() const { return static_cast<MapView *>(widget()); }

    mutable QHash<int, QAccessible::Id> m_marks;
};

// Qt calls a factory with the object's class name, then with those of its base classes. Null
// leaves the object to other factories, and the name test is what makes the cast below valid.
QAccessibleInterface *mapInterface(const QString &key, QObject *object)
{
    if (key != u"MapView" || !object || !object->isWidgetType())
        return nullptr;
    return new MapAccessible(static_cast<MapView *>(object));
}

} // namespace

void installMapAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(mapInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void markChosenForAccessibility(MapView *view, int index)
{
    // A mark chosen while the focus is elsewhere must not draw the screen reader to the map.
    if (index < 0 || !view->hasFocus())
        return;
    QAccessibleEvent focus(view, QAccessible::Focus);
    // Qt resolves this index through MapAccessible::child(), so the event names the same object as
    // later queries do.
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
}

// No mark changes at the edge, so there is no focus event to send and the text is spoken instead.
void mapEdgeForAccessibility(MapView *view)
{
    Lcl::announce(view, QStringLiteral("Pas d'autre château dans cette direction."));
}
