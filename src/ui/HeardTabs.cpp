#include "ui/HeardTabs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QTabBar>

#include "ui/HeardAs.h"

namespace ostra::ui {

namespace {

// A tab's text as read: "&&" is a shown "&", a single "&" marks the mnemonic and is not read.
QString WithoutMnemonic(const QString& text) {
    QString read;
    read.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        read.append(text[i]);
    }
    return read;
}

class TabBarAccessible;

// One tab, known by its place in the bar: it has no widget of its own.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TabAccessible(TabBarAccessible* bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Index() const { return index_; }

  private:
    QTabBar* Bar() const;

    TabBarAccessible* bar_;  // owns this
    int index_;
};

class TabBarAccessible : public QAccessibleWidget {
  public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override {
        for (QAccessible::Id id : std::as_const(tabs_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    TabBarAccessible(const TabBarAccessible&) = delete;
    TabBarAccessible& operator=(const TabBarAccessible&) = delete;

    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

    int childCount() const override { return Bar()->count(); }

    // The same object for a tab each time: a screen reader knows it by it.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Bar()->count()) {
            return nullptr;
        }
        if (const QAccessible::Id id = tabs_.value(index)) {
            return QAccessible::accessibleInterface(id);
        }
        auto* tab = new TabAccessible(const_cast<TabBarAccessible*>(this), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || child->role() != QAccessible::PageTab || child->parent() != this) {
            return -1;
        }
        return static_cast<const TabAccessible*>(child)->Index();
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        return child(Bar()->tabAt(Bar()->mapFromGlobal(QPoint(x, y))));
    }

    QAccessibleInterface* focusChild() const override {
        return Bar()->hasFocus() ? child(Bar()->currentIndex()) : nullptr;
    }

    // Named as Qt names it: by the tab shown.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QAccessibleInterface* shown = child(Bar()->currentIndex());
            return shown != nullptr ? shown->text(t) : QString();
        }
        return QAccessibleWidget::text(t);
    }

  private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

bool TabAccessible::isValid() const {
    return bar_->isValid() && index_ < Bar()->count();
}

QWindow* TabAccessible::window() const {
    return bar_->window();
}

QAccessibleInterface* TabAccessible::parent() const {
    return bar_;
}

QTabBar* TabAccessible::Bar() const {
    return bar_->Bar();
}

// The bar's state; the tab shown is the focus while the bar has it.
QAccessible::State TabAccessible::state() const {
    if (!isValid()) {
        QAccessible::State gone;
        gone.invalid = true;
        return gone;
    }
    QAccessible::State state = bar_->state();
    state.focused = state.focused && index_ == Bar()->currentIndex();
    state.disabled = state.disabled || !Bar()->isTabEnabled(index_);
    state.invisible = state.invisible || !Bar()->isTabVisible(index_);
    return state;
}

QRect TabAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    const QRect inBar = Bar()->tabRect(index_);
    return {Bar()->mapToGlobal(inBar.topLeft()), inBar.size()};
}

QString TabAccessible::text(QAccessible::Text t) const {
    if (!isValid()) {
        return {};
    }
    switch (t) {
        case QAccessible::Name: {
            const QString own = Bar()->accessibleTabName(index_);
            return own.isEmpty() ? WithoutMnemonic(Bar()->tabText(index_)) : own;
        }
        case QAccessible::Description:
            return Bar()->tabToolTip(index_);
        case QAccessible::Help:
            return Bar()->tabWhatsThis(index_);
        default:
            return {};
    }
}

void TabAccessible::doAction(const QString& action) {
    if (isValid() && action == pressAction()) {
        Bar()->setCurrentIndex(index_);
    }
}

}  // namespace

void HearAsTabs(QTabBar* bar) {
    HearAs(bar, [](QWidget* w) -> QAccessibleInterface* {
        return new TabBarAccessible(static_cast<QTabBar*>(w));
    });
}

}  // namespace ostra::ui
