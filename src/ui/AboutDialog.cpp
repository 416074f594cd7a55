#include "ui/AboutDialog.h"

#include <QPushButton>

#include "config/TextOverrides.h"
#include "dialogs/AboutDialogIds.h"
#include "platform/DisplayText.h"

namespace ostra::ui {

AboutDialog::AboutDialog(const std::string& caption, std::string configPath, QWidget* parent)
    : QDialog(parent), caption_(caption), configPath_(std::move(configPath)) {
    controls_ = std::make_unique<TemplateWidgets>(AboutDialogTemplate(), this);
    setFixedSize(controls_->DialogSize());
    connect(controls_->Get<QPushButton>(1), &QPushButton::clicked, this, &QDialog::accept);
    controls_->Get<QPushButton>(1)->setFocus();
    OnInitDialog();
}

bool AboutDialog::OnInitDialog() {
    setWindowTitle(ToDisplay(caption_));
    setAccessibleName(ToDisplay(caption_));
    if (const std::optional<std::string> text = ReadAboutText(configPath_)) {
        controls_->SetText(about_dialog::kText, *text);
    }
    return true;
}

}  // namespace ostra::ui
