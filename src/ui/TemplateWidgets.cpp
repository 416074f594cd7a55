#include "ui/TemplateWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimeEdit>
#include <cmath>

#include "platform/DisplayText.h"
#include "ui/AppIcon.h"
#include "ui/DriveComboBox.h"

namespace ostra::ui {

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    baseX_ = metrics.horizontalAdvance(
                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             52.0;
    baseY_ = static_cast<int>(std::ceil(metrics.height()));
}

int DialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * baseX_ / 4.0));
}
int DialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * baseY_ / 8.0));
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

namespace {

Qt::Alignment AlignmentOf(unsigned style) {
    if ((style & kAlignCenter) != 0) {
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
    if ((style & kAlignRight) != 0) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// One small factory per kind of control.
QString TextOf(const ControlSpec& c) {
    return QString::fromUtf8(c.text);
}

QWidget* MakeStatic(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* label = new QLabel(TextOf(c), parent);
    label->setTextFormat(Qt::PlainText);
    const bool wrap = (c.style & kWrap) != 0;
    label->setAlignment(wrap ? Qt::AlignLeft | Qt::AlignTop : AlignmentOf(c.style));
    label->setWordWrap(wrap);
    return label;
}

QWidget* MakeGroupBox(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    return new QGroupBox(TextOf(c), parent);
}

QWidget* MakePushButton(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* button = new QPushButton(TextOf(c), parent);
    button->setAutoDefault(false);
    button->setDefault(c.kind == ControlKind::DefaultPushButton);
    return button;
}

QWidget* MakeCheckBox(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    return new QCheckBox(TextOf(c), parent);
}

QWidget* MakeRadio(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    return new QRadioButton(TextOf(c), parent);
}

QWidget* MakeEdit(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(AlignmentOf(c.style));
    if ((c.style & kDigitsOnly) != 0) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    return edit;
}

QWidget* MakeDropDown(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    auto* combo = new DriveComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QWidget* MakeProgress(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    return new QProgressBar(parent);
}

QWidget* MakeSlider(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    return new QSlider(Qt::Horizontal, parent);
}

QWidget* MakeTimePicker(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* time = new QTimeEdit(QTime::currentTime(), parent);
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time->setAlignment(AlignmentOf(c.style));
    return time;
}

QWidget* MakeDatePicker(const ControlSpec& c, QWidget* parent, const DialogUnits&) {
    auto* date = new QDateEdit(QDate::currentDate(), parent);
    // The recorder's clock keeps the year within its century; the calendar of the local time
    // covers 1970 to 3000.
    date->setDateRange(QDate(1970, 1, 1), QDate(3000, 12, 31));
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date->setAlignment(AlignmentOf(c.style));
    return date;
}

QWidget* MakeTabs(const ControlSpec&, QWidget* parent, const DialogUnits&) {
    return new QWidget(parent);
}

QWidget* MakeIcon(const ControlSpec& c, QWidget* parent, const DialogUnits& units) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(AppIcon().pixmap(units.X(c.width), units.X(c.width)));
    return icon;
}

QWidget* MakeWidget(const ControlSpec& c, QWidget* parent, const DialogUnits& units) {
    using Factory = QWidget* (*)(const ControlSpec&, QWidget*, const DialogUnits&);
    Factory make = MakeTabs;
    switch (c.kind) {
        case ControlKind::Static:
            make = MakeStatic;
            break;
        case ControlKind::GroupBox:
            make = MakeGroupBox;
            break;
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            make = MakePushButton;
            break;
        case ControlKind::CheckBox:
            make = MakeCheckBox;
            break;
        case ControlKind::Radio:
            make = MakeRadio;
            break;
        case ControlKind::Edit:
            make = MakeEdit;
            break;
        case ControlKind::DropDown:
            make = MakeDropDown;
            break;
        case ControlKind::Progress:
            make = MakeProgress;
            break;
        case ControlKind::Slider:
            make = MakeSlider;
            break;
        case ControlKind::TimePicker:
            make = MakeTimePicker;
            break;
        case ControlKind::DatePicker:
            make = MakeDatePicker;
            break;
        case ControlKind::Tabs:
            make = MakeTabs;
            break;
        case ControlKind::Icon:
            make = MakeIcon;
            break;
    }
    return make(c, parent, units);
}

}  // namespace

TemplateWidgets::TemplateWidgets(const DialogSpec& layout, QWidget* parent) {
    const DialogUnits units(parent->font());
    size_ = QSize(units.X(layout.width), units.Y(layout.height));
    for (const ControlSpec& c : layout.controls) {
        QWidget* widget = MakeWidget(c, parent, units);
        QRect place = units.ToPixels(c.x, c.y, c.width, c.height);
        if (c.kind == ControlKind::DropDown) {
            // The template's height includes the opened list.
            place.setHeight(std::min(place.height(), units.Y(13)));
        }
        widget->setGeometry(place);
        widget->setEnabled((c.style & kDisabled) == 0);
        widget->setVisible((c.style & kHidden) == 0);
        if ((c.style & kTabStop) == 0 && c.kind != ControlKind::Radio) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // Controls with a text of their own are named by it, also after config.ini replaced it.
        if (c.accessibleName != nullptr) {
            widget->setAccessibleName(QString::fromUtf8(c.accessibleName));
            if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
                combo->lineEdit()->setAccessibleName(QString::fromUtf8(c.accessibleName));
            }
        }
        if (c.id != kNoId) {
            widget->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls_.insert(c.id, widget);
            if ((c.style & kValue) != 0 && c.accessibleName != nullptr) {
                valueNames_.insert(c.id, QString::fromUtf8(c.accessibleName));
                SetText(c.id, TextOf(c));
            }
        }
        if (c.kind == ControlKind::Radio) {
            QButtonGroup*& group = groups_[c.group];
            if (group == nullptr) {
                group = new QButtonGroup(parent);
            }
            group->addButton(static_cast<QAbstractButton*>(widget), group->buttons().size());
        }
    }
}

QWidget* TemplateWidgets::Control(int id) const {
    return controls_.value(id, nullptr);
}

void TemplateWidgets::SetText(int id, const std::string& bytes) {
    SetText(id, ToDisplay(bytes));
}

void TemplateWidgets::SetText(int id, const QString& text) {
    QWidget* w = Control(id);
    if (const auto name = valueNames_.constFind(id); name != valueNames_.constEnd()) {
        w->setAccessibleName(*name + QStringLiteral(": ") + text);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    }
}

QString TemplateWidgets::Text(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    return {};
}

int TemplateWidgets::Choice(int groupId) const {
    QButtonGroup* group = groups_.value(groupId, nullptr);
    return group != nullptr ? group->checkedId() : -1;
}

void TemplateWidgets::SetChoice(int groupId, int choice) {
    QButtonGroup* group = groups_.value(groupId, nullptr);
    if (group == nullptr) {
        return;
    }
    QAbstractButton* button = group->button(choice);
    if (button != nullptr) {
        button->setChecked(true);
        return;
    }
    // A value outside the group leaves every button unchecked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        b->setChecked(false);
    }
    group->setExclusive(true);
}

bool TemplateWidgets::Checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button != nullptr && button->isChecked();
}

void TemplateWidgets::SetChecked(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
        button->setChecked(checked);
    }
}

}  // namespace ostra::ui
