// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/AccessibleControls.h"

#include "controls/HandlerGuard.h"
#include "controls/TRxSpinEdit.h"
#include "controls/TStaticText.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Dynamic property names: LabelProperty on a control holds the extra QLabel captioning it, and
// CaptionProperty marks that label so the factory builds an AccessibleCaption for it.
constexpr const char *LabelProperty = "quilloryAccessibleLabel";
constexpr const char *CaptionProperty = "quilloryCaption";

// Gives the label stored by setAccessibleLabel, or null when nothing is stored or the stored
// object is no widget.
QWidget *extraLabel(const QWidget *control)
{
    return qobject_cast<QWidget *>(control->property(LabelProperty).value<QObject *>());
}

// The spin edit as one spin button: its arrow button is no control of its own, its steps are
// the increase and decrease actions.
class AccessibleSpinEdit : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit AccessibleSpinEdit(TRxSpinEdit *edit) : QAccessibleWidget(edit, QAccessible::SpinBox)
    {}

    // Only the value interface is added here, so tools can read and set the number; every other
    // type goes to the base.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value read out is the edit's text as shown, not a formatted number.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        return state;
    }

    // No children, so the arrow button never appears as a control of its own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        // The stored extra label is added only when the query asks for Label, on top of Qt's own
        // labels.
        if (match & QAccessible::Label) {
            if (QWidget *label = extraLabel(widget()))
                found.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
        }
        return found;
    }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // The step is deferred through runHandler with a QPointer, so it is dropped if the edit is
        // gone or disabled by then; increase passes +1 and decrease -1 to stepBy.
        if (action == increaseAction() || action == decreaseAction()) {
            const int direction = action == increaseAction() ? 1 : -1;
            const QPointer<TRxSpinEdit> target = edit();
            runHandler([target, direction] {
                if (target && target->isEnabled())
                    target->stepBy(direction);
            });
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == increaseAction())
            return {QStringLiteral("Up")};
        if (action == decreaseAction())
            return {QStringLiteral("Down")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    // The numbers are handed out as doubles, whatever type the edit's accessors return.
    QVariant currentValue() const override { return double(edit()->Value()); }
    // Deferred like the steps, but only the edit's existence is checked before setValue.
    void setCurrentValue(const QVariant &value) override
    {
        const QPointer<TRxSpinEdit> target = edit();
        const double number = value.toDouble();
        runHandler([target, number] {
            if (target)
                target->setValue(number);
        });
    }
    QVariant maximumValue() const override { return double(edit()->MaxValue()); }
    QVariant minimumValue() const override { return double(edit()->MinValue()); }
    QVariant minimumStepSize() const override { return double(edit()->Increment()); }

private:
    // The cast relies on the factory building this interface only for a TRxSpinEdit.
    TRxSpinEdit *edit() const { return static_cast<TRxSpinEdit *>(widget()); }
};

// A clickable static text: a link whose press action does what a click does.
class AccessibleLink : public QAccessibleWidget
{
public:
    explicit AccessibleLink(TStaticText *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override
    {
        // With no accessible name set, the link is named by its text; its value is always its
        // text.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return link()->text();
        if (kind == QAccessible::Value)
            return link()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // Any action other than press goes to the base; press clicks the link later, if it still
    // exists and is enabled.
    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        const QPointer<TStaticText> target = link();
        runHandler([target] {
            if (target && target->isEnabled())
                target->click();
        });
    }

private:
    TStaticText *link() const { return static_cast<TStaticText *>(widget()); }
};

// The drive picker by the name it is given: Qt names a drop-down list on Linux by its current
// entry, which tells the two panes' pickers apart no better than their blank captions did.
class AccessibleDropDown : public QAccessibleWidget
{
public:
    explicit AccessibleDropDown(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        // Only the value is the current entry; the name stays the one given to the widget.
        if (kind == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // Its one child is the list it drops down.
    int childCount() const override { return 1; }
    // Index 0 is the popup view; any other index gives null.
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // Show-menu and press both toggle: a visible popup is hidden, a hidden one is shown.
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        const QPointer<QComboBox> target = box();
        runHandler([target] {
            if (!target || !target->isEnabled())
                return;
            if (target->view()->isVisible())
                target->hidePopup();
            else
                target->showPopup();
        });
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// A label that captions more than its buddy: a label of each control it captions, as Qt's
// label is of its buddy.
class AccessibleCaption : public QAccessibleWidget
{
public:
    explicit AccessibleCaption(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(kind);
    }

    // Labelled answers name the buddy plus every widget in the same window whose stored extra
    // label is this label, found by scanning all the window's widgets on each query.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Labelled))
            return found;
        if (QWidget *buddy = label()->buddy())
            found.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        for (QWidget *control : label()->window()->findChildren<QWidget *>()) {
            if (extraLabel(control) == label())
                found.append(
                    {QAccessible::queryAccessibleInterface(control), QAccessible::Labelled});
        }
        return found;
    }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
};

// Tells a screen reader of the view's current item once the view's own focus has been told,
// which happens after the focus event.
class CurrentItemAnnouncer : public QObject
{
public:
    // Parented to the view, so it is deleted with it.
    explicit CurrentItemAnnouncer(QAbstractItemView *view) : QObject(view), m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The zero-delay timer runs the announcement after the focus event has been handled;
        // returning false lets the view still get the event.
        if (watched == m_view && event->type() == QEvent::FocusIn && QAccessible::isActive())
            QTimer::singleShot(0, this, [this] { announce(); });
        return false;
    }

private:
    void announce()
    {
        const QModelIndex current = m_view->currentIndex();
        // Nothing is told if focus has moved on by the time the timer fires, or there is no
        // current item.
        if (!m_view->hasFocus() || !current.isValid())
            return;
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(m_view);
        QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
        QAccessibleInterface *item =
            table ? table->cellAt(current.row(), current.column()) : nullptr;
        // No table interface or no cell leaves the announcement out.
        if (!item)
            return;
        // A focus event on the view whose child is the current cell's index.
        QAccessibleEvent focus(m_view, QAccessible::Focus);
        focus.setChild(view->indexOfChild(item));
        QAccessible::updateAccessibility(&focus);
    }

    QAbstractItemView *m_view;
};

// Called for each class of an object from the most derived up, before Qt's own factories.
QAccessibleInterface *accessibleControl(const QString &className, QObject *object)
{
    // Classes are matched by name, so a subclass reaches these branches when its base's name comes
    // round.
    if (className == QLatin1String("TRxSpinEdit"))
        return new AccessibleSpinEdit(static_cast<TRxSpinEdit *>(object));
    if (className == QLatin1String("TDriveComboBox"))
        return new AccessibleDropDown(static_cast<QComboBox *>(object));
    if (className == QLatin1String("TStaticText"))
        return new AccessibleLink(static_cast<TStaticText *>(object));
    if (className == QLatin1String("QLabel") && object->property(CaptionProperty).toBool())
        return new AccessibleCaption(static_cast<QLabel *>(object));
    // A window class made straight from QWidget would otherwise read as a plain client area.
    // Qt's menus and dialogs are made so too, and Qt knows them: they are popups and dialogs.
    auto *widget = qobject_cast<QWidget *>(object);
    const QMetaObject *type = object->metaObject();
    // Only an object's most-derived class counts, and only one made straight from QWidget; plain
    // QWidget's parent is QObject, so it never matches, and a windowType of Dialog or Popup is not
    // Qt::Window.
    if (widget && widget->windowType() == Qt::Window &&
        className == QLatin1String(type->className()) &&
        type->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Null lets the next class name or Qt's own factories decide.
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    // The static's initializer runs once, so the factory is installed once however often this is
    // called.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    Q_UNUSED(installed);
}

// Both pointers must be non-null; the label is stored as a QObject for extraLabel to read back.
void setAccessibleLabel(QWidget *control, QLabel *label)
{
    control->setProperty(LabelProperty, QVariant::fromValue<QObject *>(label));
    label->setProperty(CaptionProperty, true);
    // Qt makes a label's interface as soon as its text is set: made again, it is a caption's.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void announceCurrentItemOnFocus(QAbstractItemView *view)
{
    // Owned by the view; each call adds another announcer.
    new CurrentItemAnnouncer(view);
}
