#pragma once

#include <string>

namespace ostra {

// Everything the core tells the user goes through here; the core never shows anything itself.
// The GUI answers with message boxes, the command-line tool with stderr, tests with a record.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // A modal message with one OK button; returns when the user has seen it.
    virtual void Show(const std::string& text) = 0;
    // The one question: Yes/No with the warning icon. True for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace ostra
