#include "ui/ProfilePage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <utility>

#include "dialogs/ProfilePageIds.h"
#include "platform/DisplayText.h"
#include "profile/PageScales.h"
#include "profile/ProfileFields.h"

namespace ostra::ui {

namespace {

using namespace profile_page;
constexpr int kVasSliders[] = {kVasOnLevel, kVasOffLevel, kVasOnTime, kVasOffTime};
// The sliders with their value shown beside them.
constexpr int kValueSliders[] = {kVasOnLevel, kVasOnTime, kVasOffLevel, kVasOffTime, kSensitivity};

// Reads an edit's text as a signed integer the way the dialog manager does: leading spaces,
// an optional minus, then digits up to the first other character; no digits gives 0.
std::int32_t ReadSignedInt(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        any = true;
        if (value > 2147483648LL) {
            return 0;  // out of range: no number
        }
    }
    if (!any || (!negative && value > 2147483647LL)) {
        return 0;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

ProfilePage::ProfilePage(QWidget* parent) : QWidget(parent) {
    controls_ = std::make_unique<TemplateWidgets>(ProfilePageTemplate(), this);
    resize(controls_->DialogSize());
    setAccessibleName(tr("Profile"));
    connect(Controls().Get<QCheckBox>(kVas), &QCheckBox::toggled, this, &ProfilePage::OnVasToggled);
    connect(Controls().Get<QCheckBox>(kMotion), &QCheckBox::toggled, this,
            &ProfilePage::OnMotionToggled);
    for (int id : kValueSliders) {
        connect(Controls().Get<QSlider>(id), &QSlider::valueChanged, this,
                [this, id] { OnHScroll(id); });
    }
    // The manual box is always shown checked; the template leaves it unchecked.
    Controls().SetChecked(kManual, true);
}

bool ProfilePage::OnInitDialog() {
    for (std::size_t i = 0; i < ProfileNames.size(); ++i) {
        ProfileNames[i] = "Profile" + std::to_string(i);
    }
    return true;
}

void ProfilePage::SetSlider(int id, std::int32_t position) {
    // Setting a position is no user's move: RecordToPage writes the labels once all stand.
    auto* slider = Controls().Get<QSlider>(id);
    const QSignalBlocker quiet(slider);
    slider->setValue(position);  // the slider clamps to its range
}

int ProfilePage::SliderPosition(int id) const {
    return controls_->Get<QSlider>(id)->value();
}

void ProfilePage::SetLabel(int id, long long value, bool percent) {
    Controls().SetText(id, QString::number(value) + (percent ? QStringLiteral("%") : QString()));
}

void ProfilePage::EnableVasSliders(bool enabled) {
    for (int id : kVasSliders) {
        Controls().Control(id)->setEnabled(enabled);
    }
}

void ProfilePage::EnableMotionControls(bool enabled, bool includingEdit) {
    Controls().Control(kSensitivity)->setEnabled(enabled);
    if (includingEdit) {
        Controls().Control(kWriteTime)->setEnabled(enabled);
    }
}

void ProfilePage::RecordToPage(const ProfileRecord& r) {
    const std::uint32_t number = r.Unsigned(word::ProfileNumber);
    // A number beyond the eight names (a file may hold 8) shows as its own default name.
    Controls().SetText(kProfileName, number < ProfileNames.size()
                                         ? ProfileNames[number]
                                         : "Profile" + std::to_string(r[word::ProfileNumber]));
    EnableVasSliders(r[word::Vas] != 0);

    Controls().SetChoice(kFrameSizeGroup, r[word::FrameSize]);
    Controls().SetChoice(kSampleRateGroup, r[word::SampleRate]);
    Controls().SetChoice(kCompressionGroup, CompressionChoice(r));
    Controls().SetChoice(kFpsGroup, r[word::Fps]);
    Controls().SetChoice(kRecordTypeGroup, r[word::RecordType]);
    Controls().SetChecked(kManual, true);
    SetBoxQuietly(kVas, r[word::Vas] != 0);
    Controls().SetChecked(kSound, r[word::Sound] != 0);
    Controls().SetChecked(kColor, r[word::Color] != 0);
    SetBoxQuietly(kMotion, r[word::Motion] != 0);

    for (const auto& [id, w] :
         {std::pair{kVasOnTime, word::VasOnTime}, std::pair{kVasOffTime, word::VasOffTime},
          std::pair{kVasOnLevel, word::VasOnLevel}, std::pair{kVasOffLevel, word::VasOffLevel},
          std::pair{kSensitivity, word::Sensitivity}}) {
        Controls().Get<QSlider>(id)->setRange(FieldOf(w).range.min, FieldOf(w).range.max);
    }

    SetSlider(kSensitivity, r[word::Sensitivity]);
    EnableMotionControls(r[word::Motion] != 0, false);
    Controls().Get<QLineEdit>(kWriteTime)->setText(QString::number(r[word::WriteTime]));

    SetSlider(kVasOnLevel, static_cast<std::int32_t>(LevelPercent(r[word::VasOnLevel])));
    SetSlider(kVasOffLevel, static_cast<std::int32_t>(LevelPercent(r[word::VasOffLevel])));
    SetSlider(kVasOnTime, r[word::VasOnTime]);
    SetSlider(kVasOffTime, r[word::VasOffTime]);
    // Each label shows where its slider stands, not the record's word: a word outside the
    // slider's range is clamped, and the page must show what PageToRecord will store.
    for (int id : kValueSliders) {
        OnHScroll(id);
    }
}

void ProfilePage::PageToRecord(ProfileRecord& r) {
    r[word::VasOnLevel] = LevelWord(SliderPosition(kVasOnLevel));
    r[word::VasOffLevel] = LevelWord(SliderPosition(kVasOffLevel));
    r[word::VasOffTime] = SliderPosition(kVasOffTime);
    r[word::VasOnTime] = SliderPosition(kVasOnTime);
    r[word::FrameSize] = Controls().Choice(kFrameSizeGroup);
    r[word::SampleRate] = Controls().Choice(kSampleRateGroup);
    SetCompressionChoice(r, Controls().Choice(kCompressionGroup));
    r[word::Fps] = Controls().Choice(kFpsGroup);
    r[word::RecordType] = Controls().Choice(kRecordTypeGroup);
    r[word::Vas] = Controls().Checked(kVas) ? 1 : 0;
    r[word::Sound] = Controls().Checked(kSound) ? 1 : 0;
    r[word::Color] = Controls().Checked(kColor) ? 1 : 0;
    r[word::Motion] = Controls().Checked(kMotion) ? 1 : 0;
    r[word::Sensitivity] = SliderPosition(kSensitivity);
    r[word::WriteTime] = ReadSignedInt(Controls().Get<QLineEdit>(kWriteTime)->text());
}

void ProfilePage::SetBoxQuietly(int id, bool checked) {
    const QSignalBlocker quiet(Controls().Get<QCheckBox>(id));
    Controls().SetChecked(id, checked);
}

void ProfilePage::OnVasToggled(bool checked) {
    if (checked) {
        SetBoxQuietly(kMotion, false);
        EnableMotionControls(false, true);
    }
    EnableVasSliders(checked);
}

void ProfilePage::OnMotionToggled(bool checked) {
    if (checked) {
        SetBoxQuietly(kVas, false);
        EnableVasSliders(false);
    }
    EnableMotionControls(checked, true);
}

void ProfilePage::OnHScroll(int sliderId) {
    const int position = SliderPosition(sliderId);
    switch (sliderId) {
        case kVasOnLevel:
            SetLabel(kVasOnLevelValue, position);
            break;
        case kVasOnTime:
            SetLabel(kVasOnTimeValue, position);
            break;
        case kVasOffLevel:
            SetLabel(kVasOffLevelValue, position);
            break;
        case kVasOffTime:
            SetLabel(kVasOffTimeValue, position);
            break;
        case kSensitivity:
            SetLabel(kSensitivityValue, LevelPercent(position), true);
            break;
        default:
            break;
    }
}

}  // namespace ostra::ui
