#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostra {

// A text for the user, kept so that it can be said in any language: the English pattern, with
// places %1 to %9, the translation context it is filed under, and the pieces that fill the
// places. A piece is data said as it is (a path, a number, a name) or a phrase of its own. The
// command-line tool and the logs say it in English; the window says it in the user's language
// by looking up each pattern in its translation. Patterns are written as Say("context", "...")
// so that the translation's extraction finds them; the core never needs to know a language.
class Phrase {
  public:
    struct Piece {
        std::string data;
        std::shared_ptr<const Phrase> phrase;  // set when the piece is a phrase itself
    };

    Phrase() = default;  // says nothing
    Phrase(std::string context, std::string pattern)
        : context_(std::move(context)), pattern_(std::move(pattern)) {}

    // Data said as it is, in every language: the system's own text, a name the user gave.
    static Phrase Verbatim(std::string text) { return Untranslated("%1").With(std::move(text)); }
    // A pattern that no language changes (how pieces are set side by side, say).
    static Phrase Untranslated(std::string pattern) { return Phrase({}, std::move(pattern)); }

    // This phrase with its places filled, in order.
    template <typename... Pieces>
    Phrase With(Pieces&&... pieces) const {
        Phrase p = *this;
        (p.Add(std::forward<Pieces>(pieces)), ...);
        return p;
    }

    // Fills the next place.
    Phrase& Add(Phrase phrase) {
        pieces_.push_back({{}, std::make_shared<const Phrase>(std::move(phrase))});
        return *this;
    }
    Phrase& Add(std::string data) {
        pieces_.push_back({std::move(data), nullptr});
        return *this;
    }
    Phrase& Add(const char* data) { return Add(std::string(data)); }
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    Phrase& Add(Number number) {
        return Add(std::to_string(number));
    }

    const std::string& Context() const { return context_; }
    const std::string& Pattern() const { return pattern_; }
    const std::vector<Piece>& Pieces() const { return pieces_; }
    // Verbatim text and untranslated patterns have nothing to look up.
    bool IsTranslated() const { return !context_.empty(); }

    bool Empty() const { return pattern_.empty(); }
    std::string English() const;

    friend bool operator==(const Phrase& a, const Phrase& b);

  private:
    std::string context_;
    std::string pattern_;
    std::vector<Piece> pieces_;
};

// Where the translation's extraction finds a pattern: the same as constructing the phrase.
inline Phrase Say(const char* context, const char* pattern) {
    return Phrase(context, pattern);
}

// Each phrase in English.
inline std::vector<std::string> EnglishOf(const std::vector<Phrase>& phrases) {
    std::vector<std::string> english;
    english.reserve(phrases.size());
    for (const Phrase& phrase : phrases) {
        english.push_back(phrase.English());
    }
    return english;
}

// pattern with each place %1 to %9 replaced by the piece of that number, in one pass (a piece
// that holds "%1" stays as it is); a place with no piece, and a lone "%", stay as written.
std::string FillPlaces(std::string_view pattern, const std::vector<std::string>& pieces);

}  // namespace ostra
