#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "profile/ProfileRecord.h"
#include "ui/TemplateWidgets.h"

namespace ostra::ui {

// The one page that shows and edits a profile (template 129). It holds no profile itself:
// between RecordToPage and PageToRecord the profile lives in its controls.
class ProfilePage : public QWidget {
    Q_OBJECT

  public:
    explicit ProfilePage(QWidget* parent);

    // Sets ProfileNames to Profile0 .. Profile7.
    bool OnInitDialog();
    void RecordToPage(const ProfileRecord& record);
    void PageToRecord(ProfileRecord& record);

    // The VAS and motion boxes exclude each other. These run on every change of a box (a
    // click, the keyboard, an assistive tool's toggle action), never on showing a record.
    void OnVasToggled(bool checked);
    void OnMotionToggled(bool checked);
    // A slider moved: the label beside it shows the new value.
    void OnHScroll(int sliderId);

    std::array<std::string, kProfileCount> ProfileNames;
    TemplateWidgets& Controls() { return *controls_; }

  private:
    void EnableVasSliders(bool enabled);
    void EnableMotionControls(bool enabled, bool includingEdit);
    void SetSlider(int id, std::int32_t position);
    int SliderPosition(int id) const;
    void SetLabel(int id, long long value, bool percent = false);

    // Checks or clears a box without running its handler.
    void SetBoxQuietly(int id, bool checked);

    std::unique_ptr<TemplateWidgets> controls_;
};

}  // namespace ostra::ui
