/*
 * Bends Qt's controls to the program's rules by keeping beside each control what Qt itself would
 * not give back. Colours and captions are stored as dynamic properties of the widget, and a combo
 * box item carries its raw bytes as user data; the getters read those first. Both colour setters
 * go through one palette routine that rewrites the same roles, so the one that ran last decides
 * the look. Menu handlers run through runGuarded(), so an exception becomes an error box.
 */
#include "controls.h"

#include "dialogs.h"
#include "lcl/contrast.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace Lcl {

namespace {
constexpr char ColorProperty[] = "tourelixColor";
constexpr char CaptionProperty[] = "tourelixCaption";
constexpr char FontColorProperty[] = "tourelixFontColor";

// Gives the control `color` for `role` while it is enabled, and for `partner` black or white,
// whichever reads against it, so the pair holds under a light or a dark theme; hints get a grey
// that reads on the background. Without `paired`, or for an invalid colour, the partner and hints
// keep the theme's colours. A disabled control keeps its disabled look whatever colour it was given.
void setEnabledColors(QWidget *control, QPalette::ColorRole role, const QColor &color, QPalette::ColorRole partner,
                      bool paired = true)
{
    // The application's palette for this kind of widget is the source for resets; the control's
    // own one may still hold colours from an earlier call.
    const QPalette normal = QApplication::palette(control);
    QPalette palette = control->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // All three roles go back to the theme first, so an invalid colour, or an unpaired one,
        // leaves no partner or hint colour from the call before.
        for (const QPalette::ColorRole each : {role, partner, QPalette::PlaceholderText})
            palette.setColor(group, each, normal.color(group, each));
        if (!color.isValid())
            continue;
        palette.setColor(group, role, color);
        if (!paired)
            continue;
        palette.setColor(group, partner, readableOn(color));
        palette.setColor(group, QPalette::PlaceholderText, hintOn(palette.color(group, QPalette::Base)));
    }
    for (const QPalette::ColorRole each : {role, partner, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, each, normal.color(QPalette::Disabled, each));
    control->setPalette(palette);
}

// A text colour's background only while there is text: an empty field looks like the others.
void applyFontColor(QWidget *control)
{
    // Anything that is not a line edit has a null `edit` here and is paired whatever it shows.
    const auto *edit = qobject_cast<const QLineEdit *>(control);
    setEnabledColors(control, QPalette::Text, control->property(FontColorProperty).value<QColor>(), QPalette::Base,
                     !edit || !edit->text().isEmpty());
}

} // namespace

void setColor(QWidget *control, const QColor &color)
{
    setEnabledColors(control, QPalette::Base, color, QPalette::Text);
    control->setProperty(ColorProperty, color);
}

QColor color(const QWidget *control)
{
    return control->property(ColorProperty).value<QColor>();
}

void setFontColor(QWidget *control, const QColor &color)
{
    // Read before the property is written: it is unset only before the first call, since a
    // QVariant holding an invalid QColor is itself valid. That keeps textChanged connected once,
    // however often the colour changes; the connected lambda reads the current colour from the
    // property.
    const bool followed = control->property(FontColorProperty).isValid();
    control->setProperty(FontColorProperty, color);
    applyFontColor(control);
    if (auto *edit = qobject_cast<QLineEdit *>(control); edit && !followed)
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { applyFontColor(edit); });
}

void setChecked(QRadioButton *button, bool checked)
{
    if (checked || !button->isChecked()) {
        button->setChecked(checked);
        return;
    }
    // Exclusivity is lifted just for the uncheck and then put back as it was, so a button that
    // never had it does not gain it.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

void setCaption(QAbstractButton *button, QByteArrayView caption)
{
    // A copy of the bytes is stored, because the caller's view may not outlive this call.
    const QByteArray bytes = caption.toByteArray();
    button->setProperty(CaptionProperty, bytes);
    button->setText(QString::fromUtf8(bytes).replace(u'&', QLatin1String("&&")));
}

QByteArray caption(const QAbstractButton *button)
{
    // A button that never went through setCaption() has no stored bytes, so its text is unescaped
    // instead: "A&&B" reads back as "A&B".
    const QVariant stored = button->property(CaptionProperty);
    if (stored.isValid())
        return stored.toByteArray();
    return button->text().replace(QLatin1String("&&"), QLatin1String("&")).toUtf8();
}

void appendLines(QComboBox *combo, QByteArrayView text)
{
    // For "a\r\nb\n", the first line ends at 1, the CR LF pair moves `end` to 2 and `start` to 3;
    // "b" ends at 4 and `start` becomes 5, the size. That gives two items: a final line break adds
    // no empty one, while "a\n\nb" does keep its empty middle line.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArray line = text.sliced(start, end - start).toByteArray();
        combo->addItem(QString::fromUtf8(line), line);
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

QByteArray comboText(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    if (index < 0)
        return {};
    // Items that were not added by appendLines() may carry no bytes; their text is encoded
    // instead.
    const QVariant bytes = combo->itemData(index, Qt::UserRole);
    return bytes.isValid() ? bytes.toByteArray() : combo->itemText(index).toUtf8();
}

void setItemIndex(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void onClick(QAction *item, const std::function<void()> &handler)
{
    // By the time triggered() arrives Qt has already toggled the item, so `checked` is the new
    // state and its opposite restores the old one. setChecked() does not emit triggered(), so this
    // cannot call itself.
    QObject::connect(item, &QAction::triggered, item, [item, handler](bool checked) {
        if (item->isCheckable())
            item->setChecked(!checked);
        runGuarded(handler);
    });
}

void setInterval(QTimer *timer, int msec)
{
    if (timer->interval() != msec)
        timer->setInterval(msec);
}

} // namespace Lcl
