#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "ui/TemplateWidgets.h"

namespace ostra::ui {

// The About box (template 100). Its caption is the About entry's text; its text comes from the
// [About] section of config.ini, read anew each time it opens.
class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    AboutDialog(const std::string& caption, std::string configPath, QWidget* parent = nullptr);
    bool OnInitDialog();
    TemplateWidgets& Controls() { return *controls_; }

  private:
    std::string caption_;
    std::string configPath_;
    std::unique_ptr<TemplateWidgets> controls_;
};

}  // namespace ostra::ui
