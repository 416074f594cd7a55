#pragma once

#include <optional>
#include <string>

#include "common/Notifier.h"

class QWidget;

namespace ostra {

// Everything that asks the user something: message boxes and the two file dialogs. Tests
// script the answers; nothing waits on a real modal loop there.
class UserDialogs : public Notifier {
  public:
    // The save dialog, asking before replacing a file; nullopt when cancelled.
    virtual std::optional<std::string> AskSavePath(const std::string& initialName) = 0;
    // The open dialog; nullopt when cancelled.
    virtual std::optional<std::string> AskOpenPath(const std::string& initialName) = 0;
};

// The real thing: message boxes titled with the program's name, texts always plain.
class QtUserDialogs : public UserDialogs {
  public:
    explicit QtUserDialogs(QWidget* parent) : parent_(parent) {}
    void Show(const std::string& text) override;
    void ShowWithPath(const std::string& text, const std::string& path) override;
    void ShowWithPathAndReason(const std::string& text, const std::string& path,
                               const Phrase& reason) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<std::string> AskSavePath(const std::string& initialName) override;
    std::optional<std::string> AskOpenPath(const std::string& initialName) override;

  private:
    QWidget* parent_;
};

}  // namespace ostra
